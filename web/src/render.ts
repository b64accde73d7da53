// The render step: shows the page's state (state.ts) in the page. Each part is written again
// only when what it shows changed, so that a render after every pointer move costs little.
import type { Core } from "./core";
import { element } from "./dom";
import { channels, css, type PageState } from "./state";

export interface Renderer {
  render(state: PageState): void;
}

export function makeRenderer(core: Core, onMixShown: () => void): Renderer {
  const hoverSwatch = element<HTMLSpanElement>("hover-swatch");
  const hoverText = element<HTMLSpanElement>("hover-text");
  const complementSwatch = element<HTMLSpanElement>("complement-swatch");
  const complementText = element<HTMLSpanElement>("complement-text");
  const mixEmpty = element<HTMLParagraphElement>("mix-empty");
  const mixBody = element<HTMLDivElement>("mix-body");
  const pickedSwatch = element<HTMLSpanElement>("picked-swatch");
  const pickedRgb = element<HTMLSpanElement>("picked-rgb");
  const pickedHex = element<HTMLSpanElement>("picked-hex");
  const copyButton = element<HTMLButtonElement>("copy-hex");
  const copyStatus = element<HTMLSpanElement>("copy-status");
  const mixLabels = element<HTMLUListElement>("mix-labels");
  const ring = element<HTMLDivElement>("ring");
  const pictureCanvas = element<HTMLCanvasElement>("picture");

  let shownHover: number | null | undefined;
  let shownMix = "";
  let shownCopy = "";
  let shownRing = "";

  function renderHover(rgb: number | null): void {
    if (rgb === shownHover) {
      return;
    }
    shownHover = rgb;
    if (rgb === null) {
      return; // the last colour stays, as the desktop's readout does off the picture
    }
    // The desktop writes the colour's caption in its complement over the colour; that text
    // cannot be read over greys, so the page shows the complement as a swatch of its own.
    const [red, green, blue] = channels(rgb);
    hoverSwatch.style.background = css(rgb);
    hoverText.textContent = `${core.rgbText(red, green, blue)}   ${core.hexText(red, green, blue)}`;
    const complement = core.complement(red, green, blue);
    const [cRed, cGreen, cBlue] = channels(complement);
    complementSwatch.style.background = css(complement);
    complementText.textContent = `complement: ${core.rgbText(cRed, cGreen, cBlue)}   ${core.hexText(cRed, cGreen, cBlue)}`;
  }

  function renderMix(state: PageState): void {
    const key = state.picked ? `${state.picked.rgb}/${state.quality}` : "";
    if (key === shownMix) {
      return;
    }
    shownMix = key;
    if (!state.picked) {
      mixEmpty.hidden = false;
      mixBody.hidden = true;
      return;
    }
    const [red, green, blue] = channels(state.picked.rgb);
    const recipe = core.recipe(red, green, blue, state.quality);
    pickedSwatch.style.background = css(state.picked.rgb);
    pickedRgb.textContent = core.rgbText(red, green, blue);
    pickedHex.textContent = core.hexText(red, green, blue);
    // Each part once: the paint's colour beside the line tintavo-mix prints for it.
    mixLabels.replaceChildren(
      ...recipe.labels.flatMap((label) => {
        if (!label.shown) {
          return [];
        }
        const item = document.createElement("li");
        const swatch = document.createElement("span");
        swatch.className = "swatch";
        swatch.style.background = css(label.color);
        const text = document.createElement("span");
        text.textContent = label.line;
        item.append(swatch, text);
        return [item];
      }),
    );
    mixEmpty.hidden = true;
    mixBody.hidden = false;
    onMixShown();
  }

  function renderCopy(state: PageState): void {
    if (state.copy === shownCopy) {
      return;
    }
    shownCopy = state.copy;
    copyButton.classList.toggle("copied", state.copy === "copied");
    copyStatus.textContent =
      state.copy === "copied" ? "Copied" : state.copy === "failed" ? "Could not copy: select the hex code and copy it" : "";
  }

  // The ring over the sample's view pixels, in CSS pixels of the picture's canvas.
  function renderRing(state: PageState): void {
    const square = state.showing === "picture" ? state.ring : null;
    const key = square ? `${square.left},${square.top},${square.right},${square.bottom},${pictureCanvas.width}` : "";
    if (key === shownRing) {
      return;
    }
    shownRing = key;
    ring.hidden = !square;
    if (!square) {
      return;
    }
    const perCss = pictureCanvas.width / Math.max(pictureCanvas.clientWidth, 1);
    const left = square.left / perCss;
    const top = square.top / perCss;
    const width = (square.right - square.left) / perCss;
    const height = (square.bottom - square.top) / perCss;
    ring.style.left = `${left}px`;
    ring.style.top = `${top}px`;
    ring.style.width = `${width}px`;
    ring.style.height = `${height}px`;
  }

  return {
    render(state: PageState): void {
      renderHover(state.hover);
      renderMix(state);
      renderCopy(state);
      renderRing(state);
    },
  };
}

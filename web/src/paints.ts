// The Paints panel: the painter's choice of paints (a set, the tubes they own, the most tubes
// a recipe, tubes of their own), kept in the browser's storage as the core's own text of it;
// the recipe of the picked colour from those paints; and the hatching of the colours they
// cannot mix. The searches run in the page's worker (worker.ts); the page's thread only shows
// their answers.
import type { ChoiceRecipe, ChosenPaints, ChosenTube, Core, PaintChoice, PaintRecipeFields } from "./core";
import type { FromWorker, ToWorker } from "./messages";

const kStorageKey = "tintavo-paints";
// The tint each tube's second swatch shows: 1 part of it in 4 of the set's white.
const kSwatchTint = [1, 4] as const;

// What the figure shows, for the hatching: its RGBA pixels, 515 a row, of which the top-left
// `width` × `height` are marked; pixels of the `ground` colour (0xRRGGBB) are not colours of
// the figure and stay clear.
export interface FigureView {
  pixels: Uint8ClampedArray;
  width: number;
  height: number;
  ground: number | null;
  // The pixels' rows, `stride` pixels each (the palette's 515 when not given): the overlay
  // covers all of them.
  stride?: number;
}

export interface PaintsPage {
  quality(): number;
  picked(): [number, number, number] | null;
}

function element<T extends HTMLElement>(id: string): T {
  return document.getElementById(id) as T;
}

function swatch(colour: string, title?: string): HTMLSpanElement {
  const span = document.createElement("span");
  span.className = "swatch";
  span.style.background = colour;
  if (title) {
    span.title = title;
  }
  return span;
}

function readStorage(): string | null {
  try {
    return localStorage.getItem(kStorageKey);
  } catch {
    return null;
  }
}

function writeStorage(text: string): void {
  try {
    localStorage.setItem(kStorageKey, text);
  } catch {
    // Storage refused (a private window, a full store): the choice lasts while the page does.
  }
}

export function startPaints(core: Core, module: WebAssembly.Module, page: PaintsPage) {
  const side = 515;
  const message = element<HTMLParagraphElement>("paints-message");
  const setSelect = element<HTMLSelectElement>("paint-set");
  const setTitle = element<HTMLParagraphElement>("paint-set-title");
  const setCredit = element<HTMLParagraphElement>("paint-set-credit");
  const setLicence = element<HTMLParagraphElement>("paint-set-licence");
  const mostSelect = element<HTMLSelectElement>("max-tubes");
  const tubeList = element<HTMLUListElement>("tubes");
  const ownList = element<HTMLUListElement>("own-tubes");
  const ownName = element<HTMLInputElement>("own-name");
  const ownMasstone = element<HTMLInputElement>("own-masstone");
  const ownTint = element<HTMLInputElement>("own-tint");
  const ownTintParts = element<HTMLInputElement>("own-tint-parts");
  const ownWhiteParts = element<HTMLInputElement>("own-white-parts");
  const mixEmpty = element<HTMLParagraphElement>("paint-mix-empty");
  const recipesShown = element<HTMLDivElement>("paint-recipes");
  const recipeLines = element<HTMLPreElement>("paint-mix-lines");
  const reachToggle = element<HTMLInputElement>("reach-toggle");
  const reachStatus = element<HTMLParagraphElement>("reach-status");
  const reachProgress = element<HTMLProgressElement>("reach-progress");
  const overlay = element<HTMLCanvasElement>("reach-overlay");
  const overlayContext = overlay.getContext("2d") as CanvasRenderingContext2D;

  const worker = new Worker("tintavo-worker.js");
  const send = (request: ToWorker, transfer: Transferable[] = []) => worker.postMessage(request, transfer);
  send({ kind: "start", module });

  let text = "";
  let choice!: PaintChoice;
  let paints!: ChosenPaints;
  let recipeId = 0;
  let reachId = 0;
  let view: FigureView | null = null;
  let reachView: FigureView | null = null;

  element<HTMLPreElement>("paint-credits").textContent = core.paintCreditsText();
  for (const set of core.paintSets()) {
    setSelect.append(new Option(set.name, set.name));
  }

  // Makes a choice's text the one shown and searched; its problem when it holds no choice.
  function take(choiceText: string): string | null {
    const read = core.readChoice(choiceText);
    if ("problem" in read) {
      return read.problem;
    }
    text = read.text;
    choice = read.choice;
    paints = core.chosenPaints(...kSwatchTint) as ChosenPaints;
    showChoice();
    // The mixing sheet's real-paint recipes follow the choice (sheet.ts).
    document.dispatchEvent(new CustomEvent("tintavo:paints-chosen"));
    return null;
  }

  // A change of the painter's, from the choice as the panel shows it (its set and tubes as
  // found, none missing): kept, shown and searched again.
  function change(changed: Partial<PaintChoice>): void {
    const changedText = core.choiceText({ set: paints.name, most: choice.most, tubes: shownTubes(), own: choice.own, ...changed });
    if (changedText === null) {
      message.textContent = "A choice keeps no more tubes of your own.";
      return;
    }
    const problem = take(changedText);
    if (problem !== null) {
      // The core could not read back what it wrote (a name too long to keep): as it was.
      take(text);
      message.textContent = `That cannot be kept in a choice of paints: ${problem}`;
      return;
    }
    message.textContent = "";
    writeStorage(text);
    requestRecipe();
    requestReach();
  }

  // The set's tubes as the checkboxes show them; none when every one is ticked, which the
  // choice's text writes as no tubes.
  const tubesOf = (ticked: (tube: ChosenTube, index: number) => boolean) => {
    const set = paints.tubes.filter((tube) => !tube.estimated);
    const chosen = set.filter(ticked);
    return chosen.length === set.length ? [] : chosen.map((tube) => tube.key);
  };
  const shownTubes = () => tubesOf((tube) => tube.chosen);

  function showChoice(): void {
    setSelect.value = paints.name;
    setTitle.textContent = paints.title;
    setCredit.textContent = paints.credit;
    setLicence.textContent = `Licence: ${paints.licence}`;
    mostSelect.value = String(choice.most);
    const ticked = paints.tubes.filter((tube) => !tube.estimated && tube.chosen).length;
    tubeList.replaceChildren(
      ...paints.tubes.flatMap((tube, index) => {
        if (tube.estimated) {
          return [];
        }
        const item = document.createElement("li");
        const box = document.createElement("input");
        box.type = "checkbox";
        box.id = `tube-${index}`;
        box.checked = tube.chosen;
        // Some tube stays: a choice without tubes of the set reads as every tube.
        box.disabled = tube.chosen && ticked === 1;
        box.addEventListener("change", () => change({ tubes: tubesOf((other, i) => (i === index ? box.checked : other.chosen)) }));
        const label = document.createElement("label");
        label.htmlFor = box.id;
        const name = document.createElement("span");
        name.textContent = tube.pigment ? `${tube.name} (${tube.pigment})` : tube.name;
        label.append(swatch(tube.masstone), swatch(tube.tint), name);
        item.append(box, label);
        return [item];
      }),
    );
    const firstOwn = paints.tubes.findIndex((tube) => tube.estimated);
    ownList.replaceChildren(
      ...choice.own.map((own, i) => {
        const tube = paints.tubes[firstOwn + i] as ChosenTube;
        const item = document.createElement("li");
        const name = document.createElement("span");
        name.textContent = `${own.name}, estimated from two colours`;
        const remove = document.createElement("button");
        remove.type = "button";
        remove.textContent = "Remove";
        remove.setAttribute("aria-label", `Remove ${own.name}`);
        remove.addEventListener("click", () => change({ own: choice.own.filter((_, j) => j !== i) }));
        item.append(swatch(tube.masstone), swatch(tube.tint), name, remove);
        return item;
      }),
    );
  }

  setSelect.addEventListener("change", () => change({ set: setSelect.value, tubes: [] }));
  mostSelect.addEventListener("change", () => change({ most: Number(mostSelect.value) }));

  // A colour typed as hex, read as the core reads a colour list; null when it is none.
  function typedColour(input: HTMLInputElement): number | null {
    const entries = core.readPalette(new TextEncoder().encode(input.value.trim()));
    const first = entries[0];
    return entries.length === 1 && first?.kind === "color" ? first.color : null;
  }
  function usePicked(input: HTMLInputElement): void {
    const colour = page.picked();
    if (colour) {
      input.value = core.hexText(...colour);
    } else {
      message.textContent = "Pick a colour first: click or tap it on the figure.";
    }
  }
  element<HTMLButtonElement>("own-masstone-picked").addEventListener("click", () => usePicked(ownMasstone));
  element<HTMLButtonElement>("own-tint-picked").addEventListener("click", () => usePicked(ownTint));
  element<HTMLButtonElement>("own-add").addEventListener("click", () => {
    const name = ownName.value.trim();
    const masstone = typedColour(ownMasstone);
    const tint = typedColour(ownTint);
    const tintParts = Number(ownTintParts.value);
    const whiteParts = Number(ownWhiteParts.value);
    const whole = (parts: number) => Number.isInteger(parts) && parts >= 1 && parts <= 1000;
    if (name === "") {
      message.textContent = "Give the tube a name.";
    } else if (masstone === null || tint === null) {
      message.textContent = "Give both colours as hex codes, such as #A0522D, or take the picked colour.";
    } else if (!whole(tintParts) || !whole(whiteParts)) {
      message.textContent = "Give the tint's parts as whole numbers from 1 to 1000.";
    } else {
      message.textContent = "";
      change({ own: [...choice.own, { name, masstone, tint, tintParts, whiteParts }] });
      ownName.value = "";
    }
  });

  // The recipe of the picked colour, asked of the worker; the last request's answer is shown.
  function requestRecipe(): void {
    const colour = page.picked();
    if (!colour) {
      return;
    }
    const [red, green, blue] = colour;
    send({ kind: "recipe", id: ++recipeId, choice: text, quality: page.quality(), red, green, blue });
  }

  function showRecipe(recipe: ChoiceRecipe): void {
    const colour = page.picked();
    const target = colour ? core.hexText(...colour) : "";
    const answers: PaintRecipeFields[] = recipe.predicted === null ? [] : [recipe, ...recipe.alternatives];
    recipesShown.replaceChildren(
      ...answers.map((answer, i) => {
        const block = document.createElement("div");
        block.className = "paint-recipe";
        const tubes = document.createElement("ul");
        tubes.className = "tubes";
        answer.tubes.forEach((part, k) => {
          const tube = paints.tubes[recipe.tube_indices[i]?.[k] ?? -1];
          const item = document.createElement("li");
          const parts = document.createElement("span");
          parts.className = "parts";
          parts.textContent = String(part.parts);
          const name = document.createElement("span");
          name.textContent = part.name;
          item.append(swatch(tube?.masstone ?? "transparent"), parts, name);
          tubes.append(item);
        });
        const compare = document.createElement("p");
        compare.className = "compare";
        const asked = document.createElement("span");
        asked.textContent = `asked ${target}`;
        const mixed = document.createElement("span");
        mixed.textContent = `mixed ${answer.predicted}`;
        compare.append(swatch(target), asked, swatch(answer.predicted), mixed);
        block.append(tubes, compare);
        return block;
      }),
    );
    recipeLines.textContent = recipe.lines;
    mixEmpty.hidden = true;
  }

  // The hatching: asked of the worker for what the figure shows whenever it is wanted.
  function requestReach(): void {
    overlay.hidden = true;
    if (!reachToggle.checked || !view) {
      send({ kind: "stop-reach" });
      reachProgress.hidden = true;
      reachStatus.textContent = "";
      return;
    }
    const { pixels, width, height } = view;
    const stride = view.stride ?? side;
    const region = new Uint8Array(4 * width * height);
    for (let y = 0; y < height; ++y) {
      region.set(pixels.subarray(4 * stride * y, 4 * (stride * y + width)), 4 * width * y);
    }
    reachView = view;
    send({ kind: "reach", id: ++reachId, choice: text, pixels: region.buffer, width, height }, [region.buffer]);
    reachProgress.value = 0;
    reachProgress.hidden = false;
    reachStatus.textContent = "Working out what your paints can mix…";
  }

  function showReach(marks: Uint8Array, shown: FigureView): void {
    const { pixels, width, height, ground } = shown;
    const stride = shown.stride ?? side;
    const hatch = new ImageData(stride, Math.max(1, pixels.length / 4 / stride));
    if (overlay.width !== hatch.width || overlay.height !== hatch.height) {
      overlay.width = hatch.width;
      overlay.height = hatch.height;
    }
    const out = hatch.data;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const i = 4 * (stride * y + x);
        const colour = ((pixels[i] as number) << 16) | ((pixels[i + 1] as number) << 8) | (pixels[i + 2] as number);
        if (marks[width * y + x] === 0 && colour !== ground) {
          // Grey over the colour, darker in diagonal stripes.
          const stripe = ((x + y) & 7) < 3;
          out[i] = out[i + 1] = out[i + 2] = stripe ? 64 : 160;
          out[i + 3] = stripe ? 230 : 170;
        }
      }
    }
    overlayContext.putImageData(hatch, 0, 0);
    overlay.hidden = false;
    reachProgress.hidden = true;
    reachStatus.textContent = "Hatched: the colours your paints cannot mix within ΔE 5.";
  }

  worker.addEventListener("message", ({ data }: MessageEvent<FromWorker>) => {
    if (data.kind === "recipe" && data.id === recipeId) {
      const recipe = JSON.parse(data.json) as ChoiceRecipe;
      showRecipe(recipe);
    } else if (data.kind === "reach-progress" && data.id === reachId) {
      reachProgress.value = data.rows / data.of;
    } else if (data.kind === "reach" && data.id === reachId && reachView) {
      showReach(new Uint8Array(data.marks), reachView);
    } else if (data.kind === "failed") {
      message.textContent = `Your paints' recipes could not be worked out: ${data.message}`;
    }
  });
  worker.addEventListener("error", (event) => {
    message.textContent = `Your paints' recipes cannot be worked out in this browser: ${event.message}`;
  });

  reachToggle.addEventListener("change", requestReach);

  // The choice kept from the last visit, if it reads; a damaged or foreign text is left as it
  // is until the painter changes the choice.
  const stored = readStorage();
  const problem = stored === null ? null : take(stored);
  if (stored === null || problem !== null) {
    take(core.defaultChoiceText());
  }
  if (problem !== null) {
    message.textContent = `Your saved choice of paints could not be read: ${problem} It stays saved until you change the choice; until then every tube of the ${paints.name} is used.`;
  } else if (paints.missing.length > 0) {
    message.textContent = `Your choice names paints this page does not have, which are left out: ${paints.missing.join(", ")}.`;
  }

  // The panel, its recipe and the help show once they work (and out of the first palette's
  // frame, whose layout they would lengthen).
  for (const id of ["paints", "paint-mix", "help", "help-link"]) {
    element<HTMLElement>(id).hidden = false;
  }

  return {
    // The choice as the core's text of it, for the mixing sheet's recipes.
    choiceText: () => text,
    // A colour was picked, or the quality changed.
    recipeWanted: requestRecipe,
    // The figure shows other pixels.
    figureChanged(shown: FigureView): void {
      view = shown;
      if (reachToggle.checked) {
        requestReach();
      }
    },
    // What the figure showed is gone (a zoom, a pan, the picture drawn anew) and its pixels are
    // not ready yet: the hatching of it is hidden, and a search of it still under way is not
    // shown when it ends, since it would no longer lie over what it marks.
    figureGone(): void {
      overlay.hidden = true;
      ++reachId;
    },
  };
}

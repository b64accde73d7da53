// The photo tools panel: the picture in value groups, its main colours, a grid over the view and
// the picture mirrored left to right, each the core's (web/wasm/PhotoTools.cpp over
// workspace/ValueGroups.h, DominantColours.h and Grid.h). This maps the panel's controls onto
// those calls and draws the grid's bars the core places; nothing here works anything out.
import type { Core, Rgb } from "./core";
import type { PictureView } from "./pictureView";
import { css } from "./state";
import type { Sample } from "./workspace";

interface PhotoToolsExports {
  tv_pt_groups_fewest(): number;
  tv_pt_groups_most(): number;
  tv_pt_groups_count(): number;
  tv_pt_groups_set_count(count: number): void;
  tv_pt_groups_threshold(index: number): number;
  tv_pt_groups_threshold_text(index: number): number;
  tv_pt_groups_threshold_least(index: number): number;
  tv_pt_groups_threshold_most(index: number): number;
  tv_pt_groups_set_threshold(index: number, value: number): number;
  tv_pt_groups_show(on: number): void;
  tv_pt_groups_grey(index: number): number;
  tv_pt_groups_hover(rgb: number): number;
  tv_pt_main_fewest(): number;
  tv_pt_main_most(): number;
  tv_pt_main_first(): number;
  tv_pt_main(count: number): number;
  tv_pt_main_colour(index: number): number;
  tv_pt_main_share(index: number): number;
  tv_pt_main_share_text(index: number): number;
  tv_pt_grid_most_cells(): number;
  tv_pt_grid_least_square(): number;
  tv_pt_grid_most_square(): number;
  tv_pt_grid_thinnest(): number;
  tv_pt_grid_thickest(): number;
  tv_pt_grid(
    squares: number,
    columns: number,
    rows: number,
    side: number,
    thickness: number,
    viewWidth: number,
    viewHeight: number,
  ): number;
  tv_pt_grid_bar(index: number, which: number): number;
  tv_pt_set_mirrored(on: number, viewWidth: number): void;
  tv_pt_mirrored(): number;
  tv_pt_spot(x: number, y: number): number;
  tv_pt_spot_x(): number;
  tv_pt_spot_y(): number;
}

export interface PhotoToolsHooks {
  // One of the main colours picked, as a pick on the palette is (no spot on the picture).
  pick(rgb: Rgb): void;
}

export interface PhotoTools {
  // A new picture shows: the mirror, if on, turns it, and the main colours are worked out again.
  pictureShown(name: string): void;
  // The view was drawn anew (zoom, pan, resize): the grid follows.
  viewChanged(): void;
  // The colour under the pointer, finger or keyboard cursor (null off the picture).
  hovered(sample: Sample | null): void;
}

// The grid's colours, as the desktop's Grid window offers them.
const kGridColours: [string, string][] = [
  ["Black", "#000000"],
  ["White", "#ffffff"],
  ["Red", "#ff0000"],
  ["Yellow", "#ffff00"],
  ["Cyan", "#00ffff"],
];

// The sheet's rings, in CSS pixels: their radius and their numbers' size, as the desktop's.
const kRingRadius = 7;
const kRingNumberSize = 11;

function element<T extends HTMLElement>(root: ParentNode, selector: string): T {
  const found = root.querySelector(selector);
  if (!found) {
    throw new Error(`the photo tools have no ${selector}`);
  }
  return found as T;
}

const utf8 = new TextDecoder();

export function startPhotoTools(
  core: Core,
  view: PictureView,
  overlay: HTMLCanvasElement,
  panel: HTMLDetailsElement,
  hooks: PhotoToolsHooks,
): PhotoTools {
  const { exports, memory } = core.raw();
  const wasm = exports as unknown as PhotoToolsExports;
  const text = (pointer: number) => {
    const bytes = new Uint8Array(memory.buffer);
    return utf8.decode(bytes.subarray(pointer, bytes.indexOf(0, pointer)));
  };
  const hex = (rgb: Rgb) => core.hexText(rgb >>> 16, (rgb >>> 8) & 0xff, rgb & 0xff);

  const gridOptions = kGridColours.map(([name, value]) => `<option value="${value}">${name}</option>`).join("");
  panel.insertAdjacentHTML(
    "beforeend",
    `<fieldset class="tool">
      <legend>Value groups</legend>
      <div class="toggle"><input id="groups-show" type="checkbox" /><label for="groups-show">Show the picture in value groups of lightness (CIE L*)</label></div>
      <div class="field"><label for="groups-count">Values</label><input id="groups-count" type="number" inputmode="numeric" /></div>
      <div id="groups-thresholds" class="thresholds"></div>
      <button id="groups-even" type="button">Split evenly</button>
      <p id="groups-hover" class="note"></p>
    </fieldset>
    <fieldset class="tool">
      <legend>Main colours</legend>
      <div class="field"><label for="main-count">Colours</label><input id="main-count" type="number" inputmode="numeric" /></div>
      <ul id="main-list" class="main-list" aria-label="The picture's main colours"></ul>
      <button id="main-all" type="button" disabled>Put them all on the mixing sheet</button>
      <p id="main-status" class="note" role="status"></p>
    </fieldset>
    <fieldset class="tool">
      <legend>Grid</legend>
      <div class="toggle"><input id="grid-show" type="checkbox" /><label for="grid-show">Show a grid over the picture</label></div>
      <div class="field"><label for="grid-kind">Cells</label><select id="grid-kind"><option value="cells">Columns × rows</option><option value="squares">Squares</option></select></div>
      <div class="field" id="grid-cells"><label for="grid-columns">Columns</label><input id="grid-columns" type="number" inputmode="numeric" value="3" /><label for="grid-rows">Rows</label><input id="grid-rows" type="number" inputmode="numeric" value="3" /></div>
      <div class="field" id="grid-squares" hidden><label for="grid-side">Side in picture pixels</label><input id="grid-side" type="number" inputmode="numeric" value="100" /></div>
      <div class="field"><label for="grid-colour">Colour</label><select id="grid-colour">${gridOptions}</select><label for="grid-thickness">Thickness</label><input id="grid-thickness" type="number" inputmode="numeric" value="1" /></div>
    </fieldset>
    <div class="toggle"><input id="mirror" type="checkbox" aria-keyshortcuts="M" /><label for="mirror">Mirrored left to right (M)</label></div>
    <div class="toggle"><input id="sheet-marks" type="checkbox" aria-keyshortcuts="R" /><label for="sheet-marks">Ring the mixing sheet's colours picked on this picture (R)</label></div>`,
  );

  // Value groups.
  const groupsShow = element<HTMLInputElement>(panel, "#groups-show");
  const groupsCount = element<HTMLInputElement>(panel, "#groups-count");
  const thresholdsBox = element<HTMLDivElement>(panel, "#groups-thresholds");
  const groupsHover = element<HTMLParagraphElement>(panel, "#groups-hover");
  groupsCount.min = String(wasm.tv_pt_groups_fewest());
  groupsCount.max = String(wasm.tv_pt_groups_most());
  groupsCount.value = String(wasm.tv_pt_groups_count());
  let hovered: Rgb | null = null;

  function showHover(): void {
    groupsHover.textContent =
      hovered === null
        ? "Point at the picture (or press and hold on it) to see a colour's value."
        : `Under the pointer: ${text(wasm.tv_pt_groups_hover(hovered))}`;
  }

  // One box a threshold, each held by the core between its neighbours.
  function showThresholds(): void {
    const count = wasm.tv_pt_groups_count() - 1;
    if (thresholdsBox.children.length !== count) {
      thresholdsBox.replaceChildren();
      for (let index = 0; index < count; ++index) {
        const field = document.createElement("div");
        field.className = "field";
        const label = document.createElement("label");
        const input = document.createElement("input");
        input.type = "number";
        input.step = "0.1";
        input.inputMode = "decimal";
        input.id = `groups-threshold-${index}`;
        input.dataset.index = String(index);
        label.htmlFor = input.id;
        label.textContent = `Value ${index + 2} from L*`;
        const swatch = document.createElement("span");
        swatch.className = "swatch";
        swatch.setAttribute("aria-hidden", "true");
        field.append(swatch, label, input);
        thresholdsBox.append(field);
      }
    }
    thresholdsBox.querySelectorAll<HTMLInputElement>("input").forEach((input, index) => {
      input.min = String(wasm.tv_pt_groups_threshold_least(index));
      input.max = String(wasm.tv_pt_groups_threshold_most(index));
      input.value = text(wasm.tv_pt_groups_threshold_text(index));
      // The grey of the value the threshold starts.
      (input.parentElement?.querySelector(".swatch") as HTMLElement).style.background = css(wasm.tv_pt_groups_grey(index + 1) >>> 0);
    });
    showHover();
  }

  function groupsChanged(): void {
    showThresholds();
    if (groupsShow.checked) {
      view.draw();
    }
  }

  groupsShow.addEventListener("change", () => {
    wasm.tv_pt_groups_show(groupsShow.checked ? 1 : 0);
    view.draw();
  });
  groupsCount.addEventListener("change", () => {
    // The same count again (a blur after an edit) keeps the thresholds as they were moved.
    if (Number(groupsCount.value) !== wasm.tv_pt_groups_count()) {
      wasm.tv_pt_groups_set_count(Number(groupsCount.value));
      groupsChanged();
    }
    groupsCount.value = String(wasm.tv_pt_groups_count());
  });
  thresholdsBox.addEventListener("change", (event) => {
    const input = event.target as HTMLInputElement;
    wasm.tv_pt_groups_set_threshold(Number(input.dataset.index), Number(input.value));
    groupsChanged();
  });
  element<HTMLButtonElement>(panel, "#groups-even").addEventListener("click", () => {
    wasm.tv_pt_groups_set_count(wasm.tv_pt_groups_count());
    groupsChanged();
  });
  showThresholds();

  // Main colours, worked out when the panel is open and the picture or the count is new.
  const mainCount = element<HTMLInputElement>(panel, "#main-count");
  const mainList = element<HTMLUListElement>(panel, "#main-list");
  const mainAll = element<HTMLButtonElement>(panel, "#main-all");
  const mainStatus = element<HTMLParagraphElement>(panel, "#main-status");
  mainCount.min = String(wasm.tv_pt_main_fewest());
  mainCount.max = String(wasm.tv_pt_main_most());
  mainCount.value = String(wasm.tv_pt_main_first());
  let pictureName = "";
  let mainStale = true;
  let mainColours: { rgb: Rgb; hex: string }[] = [];

  function showMainColours(): void {
    if (!mainStale || !panel.open || !view.visible) {
      return;
    }
    mainStale = false;
    const count = wasm.tv_pt_main(Number(mainCount.value));
    mainColours = [];
    mainList.replaceChildren();
    for (let index = 0; index < count; ++index) {
      const rgb = wasm.tv_pt_main_colour(index) >>> 0;
      const colour = { rgb, hex: hex(rgb) };
      mainColours.push(colour);
      const item = document.createElement("li");
      const button = document.createElement("button");
      button.type = "button";
      button.className = "main-colour";
      const swatch = document.createElement("span");
      swatch.className = "swatch";
      swatch.style.background = css(rgb);
      swatch.setAttribute("aria-hidden", "true");
      button.append(swatch, `${colour.hex}, ${text(wasm.tv_pt_main_share_text(index))} of the picture`);
      button.addEventListener("click", () => hooks.pick(rgb));
      item.append(button);
      mainList.append(item);
    }
    mainAll.disabled = mainColours.length === 0;
  }

  // A count that comes to the same once held (a blur after an edit the page corrected, too)
  // leaves the swatches as they are, so that a tap on one still lands on it.
  let mainCounted = Number(mainCount.value);
  mainCount.addEventListener("change", () => {
    mainCount.value = String(Math.min(Math.max(Math.round(Number(mainCount.value)) || 0, Number(mainCount.min)), Number(mainCount.max)));
    if (Number(mainCount.value) !== mainCounted) {
      mainCounted = Number(mainCount.value);
      mainStale = true;
      showMainColours();
    }
  });
  panel.addEventListener("toggle", showMainColours);
  mainAll.addEventListener("click", () => {
    // The sheet (sheet.ts) takes them all in one step, as colours without a spot.
    document.dispatchEvent(
      new CustomEvent("tintavo:add-to-sheet", {
        detail: mainColours.map(({ rgb, hex: code }) => ({ rgb, hex: code, picture: "", x: -1, y: -1 })),
      }),
    );
    mainStatus.textContent = `${mainColours.length} colours of ${pictureName || "the picture"} put on the mixing sheet.`;
  });

  // Grid: its bars over the view, in the overlay's own pixels (the view's).
  const gridShow = element<HTMLInputElement>(panel, "#grid-show");
  const gridKind = element<HTMLSelectElement>(panel, "#grid-kind");
  const gridColumns = element<HTMLInputElement>(panel, "#grid-columns");
  const gridRows = element<HTMLInputElement>(panel, "#grid-rows");
  const gridSide = element<HTMLInputElement>(panel, "#grid-side");
  const gridColour = element<HTMLSelectElement>(panel, "#grid-colour");
  const gridThickness = element<HTMLInputElement>(panel, "#grid-thickness");
  for (const input of [gridColumns, gridRows]) {
    input.min = "1";
    input.max = String(wasm.tv_pt_grid_most_cells());
  }
  gridSide.min = String(wasm.tv_pt_grid_least_square());
  gridSide.max = String(wasm.tv_pt_grid_most_square());
  gridThickness.min = String(wasm.tv_pt_grid_thinnest());
  gridThickness.max = String(wasm.tv_pt_grid_thickest());
  const overlayContext = overlay.getContext("2d") as CanvasRenderingContext2D;
  const held = (input: HTMLInputElement) =>
    Math.min(Math.max(Math.round(Number(input.value)) || Number(input.min), Number(input.min)), Number(input.max));

  // The sheet's colours picked on a picture, numbered by their rows (sheet.ts tells them).
  const marks = element<HTMLInputElement>(panel, "#sheet-marks");
  let spots: { number: number; picture: string; x: number; y: number }[] = [];
  document.addEventListener("tintavo:sheet-spots", (event) => {
    spots = (event as CustomEvent<typeof spots>).detail;
    drawOverlay();
  });
  marks.addEventListener("change", drawOverlay);

  // The rings as the desktop draws them: a white ring inside a black one, so that it shows on
  // any colour, and the row's number at its top right, white outlined in black.
  function drawRings(): void {
    const ratio = devicePixelRatio || 1;
    const radius = kRingRadius * ratio;
    overlayContext.font = `bold ${Math.round(kRingNumberSize * ratio)}px sans-serif`;
    overlayContext.lineJoin = "round";
    for (const spot of spots) {
      if (spot.picture !== pictureName || wasm.tv_pt_spot(spot.x, spot.y) === 0) {
        continue;
      }
      const x = wasm.tv_pt_spot_x();
      const y = wasm.tv_pt_spot_y();
      overlayContext.beginPath();
      overlayContext.arc(x, y, radius, 0, 2 * Math.PI);
      overlayContext.strokeStyle = "#000000";
      overlayContext.lineWidth = 3 * ratio;
      overlayContext.stroke();
      overlayContext.strokeStyle = "#ffffff";
      overlayContext.lineWidth = ratio;
      overlayContext.stroke();
      overlayContext.strokeStyle = "#000000";
      overlayContext.lineWidth = 3 * ratio;
      overlayContext.strokeText(String(spot.number), x + radius, y - radius);
      overlayContext.fillStyle = "#ffffff";
      overlayContext.fillText(String(spot.number), x + radius, y - radius);
    }
  }

  // The overlay: the grid's bars, then the sheet's rings over them.
  function drawOverlay(): void {
    const shown = (gridShow.checked || marks.checked) && view.visible;
    overlay.hidden = !shown;
    if (!shown) {
      return;
    }
    const { width, height } = view.canvas;
    if (overlay.width !== width || overlay.height !== height) {
      overlay.width = width;
      overlay.height = height;
    }
    overlayContext.clearRect(0, 0, width, height);
    if (gridShow.checked) {
      overlayContext.fillStyle = gridColour.value;
      const squares = gridKind.value === "squares";
      const bars = wasm.tv_pt_grid(squares ? 1 : 0, held(gridColumns), held(gridRows), held(gridSide), held(gridThickness), width, height);
      for (let index = 0; index < bars; ++index) {
        overlayContext.fillRect(
          wasm.tv_pt_grid_bar(index, 0),
          wasm.tv_pt_grid_bar(index, 1),
          wasm.tv_pt_grid_bar(index, 2),
          wasm.tv_pt_grid_bar(index, 3),
        );
      }
    }
    if (marks.checked) {
      drawRings();
    }
  }

  panel.addEventListener("change", (event) => {
    const target = event.target as HTMLElement;
    if (!target.id.startsWith("grid-")) {
      return;
    }
    if (target instanceof HTMLInputElement && target.type === "number") {
      target.value = String(held(target));
    }
    element<HTMLElement>(panel, "#grid-cells").hidden = gridKind.value === "squares";
    element<HTMLElement>(panel, "#grid-squares").hidden = gridKind.value !== "squares";
    drawOverlay();
  });

  // Mirror, kept for the pictures opened after until turned off.
  const mirror = element<HTMLInputElement>(panel, "#mirror");
  function setMirrored(on: boolean): void {
    mirror.checked = on;
    wasm.tv_pt_set_mirrored(on ? 1 : 0, view.canvas.width);
    view.draw();
  }
  mirror.addEventListener("change", () => setMirrored(mirror.checked));
  // M mirrors the picture and R rings the sheet's colours, as the desktop's keys, wherever the
  // focus is but in a field that takes the key.
  document.addEventListener("keydown", (event) => {
    const target = event.target as HTMLElement;
    const key = event.key.toLowerCase();
    if (
      !view.visible ||
      (key !== "m" && key !== "r") ||
      event.ctrlKey ||
      event.metaKey ||
      event.altKey ||
      target.closest("input:not([type=checkbox]), select, textarea, [contenteditable]")
    ) {
      return;
    }
    event.preventDefault();
    if (key === "m") {
      setMirrored(!mirror.checked);
    } else {
      marks.checked = !marks.checked;
      drawOverlay();
    }
  });

  return {
    pictureShown(name: string) {
      pictureName = name;
      mainStale = true;
      mainStatus.textContent = "";
      if (wasm.tv_pt_mirrored() !== 0) {
        setMirrored(true);
      }
      showMainColours();
      drawOverlay();
    },
    viewChanged() {
      drawOverlay();
    },
    hovered(sample) {
      hovered = sample ? sample.rgb : null;
      if (panel.open) {
        showHover();
      }
    },
  };
}

// The page: maps pointer, touch, keys, files and sliders onto the page's state (state.ts)
// and the core's calls, and shows it by the render step (render.ts). Every colour rule comes
// from the core (core.ts, workspace.ts) and the figure's module (figure.ts); the browser
// decodes pictures, which the picture view (pictureView.ts) shows zoomed and panned. The
// Paints panel (paints.ts) has its searches made by the page's worker.
import { Core } from "./core";
import { isContainerFile, noteContainers, readContainerFile } from "./containers";
import { element } from "./dom";
import { Figure, fromBase64, paletteSide } from "./figure";
import { openLaunched } from "./launch";
import { type FigureView, startPaints } from "./paints";
import { PictureView } from "./pictureView";
import { startPhotoTools } from "./photoTools";
import { makeRenderer } from "./render";
import { type MixingSheet, startSheet } from "./sheet";
import { channels, type Picked, state } from "./state";
import { startTable } from "./table";
import { Workspace } from "./workspace";

// The figure's module, put into this script as base64 text by build.mjs.
declare const TINTAVO_FIGURE_MODULE: string;

// How much of a file's start the core needs to tell a picture format by.
const kFormatHeadBytes = 4096;
// How far (CSS pixels) a finger or the mouse may move on the palette and still tap.
const kTapSlop = 8;
// How long the picture view rests before its hatching is worked out again.
const kHatchRest = 150;

const canvas = element<HTMLCanvasElement>("figure");
const context = canvas.getContext("2d", { alpha: false }) as CanvasRenderingContext2D;
const frame = element<HTMLDivElement>("frame");
const paletteZoom = element<HTMLDivElement>("palette-zoom");
const cursor = element<HTMLDivElement>("cursor");
const levelInput = element<HTMLInputElement>("level");
const levelValue = element<HTMLOutputElement>("level-value");
const qualityInput = element<HTMLInputElement>("quality");
const qualityValue = element<HTMLOutputElement>("quality-value");
const pictureFile = element<HTMLInputElement>("picture-file");
const paletteFile = element<HTMLInputElement>("palette-file");
const backButton = element<HTMLButtonElement>("back");
const backToPicture = element<HTMLButtonElement>("back-to-picture");
const pictureNameLine = element<HTMLParagraphElement>("picture-name");
const message = element<HTMLParagraphElement>("message");

// What the palette's figure shows, 515 × 515 RGBA: the palette's pixels in the figure module's
// memory.
let shown = new ImageData(1, 1);
let figureSquare = paletteSide; // the side of the palette's figure, at the top left
// Told of every change of what the figure shows, once the Paints panel is there.
let figureShown: ((view: FigureView) => void) | null = null;
let keyCursor: { x: number; y: number } | null = null;

function say(text: string): void {
  message.textContent = text;
}

function pixelAt(x: number, y: number): number {
  const i = (y * paletteSide + x) * 4;
  return (((shown.data[i] as number) << 16) | ((shown.data[i + 1] as number) << 8) | (shown.data[i + 2] as number)) >>> 0;
}

// The pixel of the figure under a pointer position, or null outside it.
function pixelUnder(event: { clientX: number; clientY: number }): { x: number; y: number } | null {
  const box = canvas.getBoundingClientRect();
  const x = Math.floor(((event.clientX - box.left) / box.width) * paletteSide);
  const y = Math.floor(((event.clientY - box.top) / box.height) * paletteSide);
  return x >= 0 && y >= 0 && x < figureSquare && y < figureSquare ? { x, y } : null;
}

// What the palette's figure shows, for the hatching: the figure, not the palette's black
// ground (above level 0, black is no colour of the figure).
function figureView(): FigureView {
  return { pixels: shown.data, width: figureSquare, height: figureSquare, ground: Number(levelInput.value) > 0 ? 0 : null };
}

// The palette's figure enlarged so that its drawn square fills the frame (its pixels kept
// exact: the canvas is scaled as pixels are, nearest-neighbour), up to the zoom's limit.
let paletteMaxScale = 16;
function fitPaletteZoom(): void {
  const times = Math.min(paletteSide / figureSquare, paletteMaxScale);
  paletteZoom.style.width = paletteZoom.style.height = `${times * 100}%`;
}

function paint(): void {
  context.putImageData(shown, 0, 0);
  fitPaletteZoom();
  if (state.showing === "palette") {
    figureShown?.(figureView());
  }
}

// The palette at the level slider's level: the figure module's pixels themselves, without a
// copy.
function drawPalette(figure: Figure): void {
  const level = Number(levelInput.value);
  shown = new ImageData(figure.drawPalette(level), paletteSide, paletteSide);
  figureSquare = figure.figureSide(level);
  paint();
}

function run(figure: Figure, core: Core, module: WebAssembly.Module): void {
  const quality = () => Number(qualityInput.value);
  state.quality = quality();
  const paints = startPaints(core, module, { quality, picked: () => (state.picked ? channels(state.picked.rgb) : null) });
  const renderer = makeRenderer(core, () => paints.recipeWanted());
  const render = () => renderer.render(state);
  const workspace = new Workspace(core);
  paletteMaxScale = workspace.maxScale;
  // The sliders' ranges are the core's (the page's own serve the first palette until it comes).
  const ranges = workspace.ranges();
  levelInput.max = String(ranges.levelMax);
  qualityInput.min = String(ranges.qualityMin);
  qualityInput.max = String(ranges.qualityMax);
  fitPaletteZoom();
  figureShown = paints.figureChanged;
  figureShown(figureView());

  // Every pick: the state, the page, and the event the mixing sheet listens to.
  function picked(pick: Picked): void {
    state.picked = pick;
    state.copy = "none";
    render();
    document.dispatchEvent(
      new CustomEvent("tintavo:picked", {
        detail: { rgb: pick.rgb, hex: core.hexText(...channels(pick.rgb)), picture: pick.picture, x: pick.x, y: pick.y },
      }),
    );
  }

  // What the picture view shows, for the hatching: its pixels to the picture's far edges (the
  // overlay covers the view as its canvas does), asked for once the view rests.
  let hatchTimer = 0;
  function pictureChanged(): void {
    // The hatching of the view before does not fit the view now.
    paints.figureGone();
    window.clearTimeout(hatchTimer);
    hatchTimer = window.setTimeout(() => {
      if (state.showing !== "picture" || !figureShown) {
        return;
      }
      const view = pictureView.pixels();
      if (view) {
        figureShown({ ...view, ground: null });
      }
    }, kHatchRest);
  }

  const sampleSelect = element<HTMLSelectElement>("sample-size");
  const valueToggle = element<HTMLInputElement>("value-view");
  const pictureView = new PictureView(element<HTMLCanvasElement>("picture"), frame, element<HTMLCanvasElement>("loupe"), workspace, {
    sampleSide: () => state.sampleSide,
    hover(sample) {
      state.ring = sample?.square ?? null;
      if (sample) {
        state.hover = sample.rgb;
      }
      photoTools.hovered(sample);
      render();
    },
    pick(sample) {
      picked({ rgb: sample.rgb, picture: state.pictureName, x: sample.x, y: sample.y });
    },
    changed() {
      render();
      pictureChanged();
      photoTools.viewChanged();
    },
    // The photo tools read the picture once all its rows are in the core.
    loaded() {
      photoTools.pictureShown(state.pictureName);
    },
  });
  // The photo tools (photoTools.ts): a main colour picked is a pick without a spot on the picture.
  const gridOverlay = element<HTMLCanvasElement>("grid-overlay");
  const photoTools = startPhotoTools(core, pictureView, gridOverlay, element<HTMLDetailsElement>("photo-tools"), {
    pick: (rgb) => picked({ rgb, picture: "", x: -1, y: -1 }),
  });

  // The sample sizes the core offers.
  for (const side of workspace.sampleSides()) {
    const option = document.createElement("option");
    option.value = String(side);
    option.textContent = side === 1 ? "1 pixel" : `${side} × ${side} pixels`;
    sampleSelect.append(option);
  }
  sampleSelect.value = String(state.sampleSide);
  sampleSelect.addEventListener("change", () => {
    state.sampleSide = Number(sampleSelect.value);
  });
  valueToggle.addEventListener("change", () => {
    state.valueView = valueToggle.checked;
    workspace.setValueView(state.valueView);
    pictureView.draw();
  });
  element<HTMLButtonElement>("zoom-in").addEventListener("click", () => zoomStep(1));
  element<HTMLButtonElement>("zoom-out").addEventListener("click", () => zoomStep(-1));
  element<HTMLButtonElement>("zoom-fit").addEventListener("click", () => {
    workspace.fit();
    pictureView.draw();
  });
  function zoomStep(steps: number): void {
    workspace.stepAbout(steps, pictureView.canvas.width / 2, pictureView.canvas.height / 2);
    pictureView.draw();
  }

  // The picked colour's hex code copied with one tap; where the clipboard is refused, by the
  // older copy command, and else the code is selected for the painter to copy.
  const hexText = element<HTMLSpanElement>("picked-hex");
  element<HTMLButtonElement>("copy-hex").addEventListener("click", () => {
    const text = hexText.textContent ?? "";
    const done = (copied: boolean) => {
      state.copy = copied ? "copied" : "failed";
      if (!copied) {
        getSelection()?.selectAllChildren(hexText);
      }
      render();
    };
    const fallback = () => {
      const area = document.createElement("textarea");
      area.value = text;
      area.setAttribute("readonly", "");
      area.className = "offscreen";
      document.body.append(area);
      area.select();
      let copied: boolean;
      try {
        copied = document.execCommand("copy");
      } catch {
        copied = false;
      }
      area.remove();
      done(copied);
    };
    if (navigator.clipboard?.writeText) {
      navigator.clipboard.writeText(text).then(() => done(true), fallback);
    } else {
      fallback();
    }
  });

  function showHover(x: number, y: number): void {
    state.hover = pixelAt(x, y);
    render();
  }

  function showMix(): void {
    state.quality = quality();
    render();
  }

  function pick(x: number, y: number): void {
    picked({ rgb: pixelAt(x, y), picture: "", x, y });
  }

  function moveKeyCursor(x: number, y: number): void {
    keyCursor = { x: Math.min(Math.max(x, 0), paletteSide - 1), y: Math.min(Math.max(y, 0), paletteSide - 1) };
    cursor.style.left = `${((keyCursor.x + 0.5) / paletteSide) * 100}%`;
    cursor.style.top = `${((keyCursor.y + 0.5) / paletteSide) * 100}%`;
    cursor.hidden = false;
    showHover(keyCursor.x, keyCursor.y);
  }

  // The figure shows the palette or the picture view, with the controls of each.
  function showing(what: "palette" | "picture"): void {
    state.showing = what;
    const picture = what === "picture";
    document.body.classList.toggle("showing-picture", picture);
    frame.classList.toggle("picture", picture);
    canvas.hidden = picture;
    pictureView.canvas.hidden = !picture;
    backButton.hidden = !picture;
    pictureNameLine.hidden = !picture;
    levelInput.disabled = picture;
    for (const id of ["sample-control", "value-control", "zoom-buttons", "hint-picture", "photo-tools"]) {
      element<HTMLElement>(id).hidden = !picture;
    }
    render();
  }

  // The palette in the view's place; the picture let go, or kept (`keep`) to go back to.
  let keptName = "";
  function showPalette(keep = false): void {
    pictureView.hide(keep);
    keptName = keep ? state.pictureName : "";
    backToPicture.hidden = !keep;
    backToPicture.textContent = `Back to ${keptName}`;
    frame.style.aspectRatio = "";
    state.pictureName = "";
    state.ring = null;
    showing("palette");
    drawPalette(figure);
  }

  // The picture that gave way to the palette again, at the zoom and pan it was left at.
  function showKeptPicture(): void {
    if (!keptName) {
      return;
    }
    frame.style.aspectRatio = `${workspace.width} / ${workspace.height}`;
    showing("picture");
    backToPicture.hidden = true;
    pictureView.showAgain();
    state.pictureName = keptName;
    keptName = "";
    photoTools.pictureShown(state.pictureName);
    render();
    pictureView.canvas.focus();
  }

  // Opens a picture; returns what went wrong, or null once it is shown.
  async function openPicture(file: Blob, name: string): Promise<string | null> {
    const maxBytes = workspace.maxFileBytes;
    if (file.size > maxBytes) {
      return `${name}: this picture is larger than ${maxBytes / 1024 / 1024} MB, the most Tintavo opens.`;
    }
    let bitmap: ImageBitmap;
    try {
      bitmap = await createImageBitmap(file, { imageOrientation: "from-image", colorSpaceConversion: "default" });
    } catch {
      // A format the browser does not decode is named, with what to do; the core tells it by
      // the file's first bytes.
      const format = core.pictureFormat(new Uint8Array(await file.slice(0, kFormatHeadBytes).arrayBuffer()));
      return format === ""
        ? `${name}: this file is not a picture this browser can read, or it is damaged or cut short.`
        : `${name}: this picture is in the ${format} format, which this browser cannot read. Export it as JPEG (or PNG) and open that.`;
    }
    const maxPixels = workspace.maxPixels;
    if (bitmap.width * bitmap.height > maxPixels) {
      bitmap.close();
      return `${name}: this picture has more than ${maxPixels / 1e6} megapixels, the most Tintavo opens.`;
    }
    // The view takes its place first, so that the picture is fitted to the space it has: as
    // high as the picture fitted to its width needs, up to the window's height.
    frame.style.aspectRatio = `${bitmap.width} / ${bitmap.height}`;
    showing("picture");
    // The view closes the bitmap once the core has its rows.
    const shownNow = pictureView.show(bitmap);
    if (!shownNow) {
      showPalette();
      return `${name}: this picture is too large for the memory this browser gives the page.`;
    }
    state.pictureName = name;
    keptName = "";
    backToPicture.hidden = true;
    // The name line, as the desktop's: the file's name and the picture's own size.
    const fileName = document.createElement("span");
    fileName.className = "file-name";
    fileName.textContent = name;
    const size = document.createElement("span");
    size.className = "picture-size";
    size.textContent = core.pictureSizeText(workspace.width, workspace.height);
    pictureNameLine.replaceChildren(fileName, size);
    pictureNameLine.title = name + size.textContent;
    pictureView.canvas.setAttribute("aria-label", `Picture: ${name}`);
    // The whole view in sight, as far as the window allows.
    frame.scrollIntoView({ block: "start", behavior: "instant" });
    return null;
  }

  // The palette table (table.ts) and the mixing sheet (sheet.ts); a container file is read by
  // the containers' module, any other palette file by the table's worker.
  const table = startTable(module, { quality });
  let sheet: MixingSheet | null = null;
  startSheet(module, { quality, paints: () => paints.choiceText(), readContainer: (bytes) => readContainerFile(core, bytes) })
    .then((started) => (sheet = started))
    .catch((error: unknown) => say(`The mixing sheet could not start: ${String(error)}`));
  const openPaletteFile = (file: File) => table.open(file, (bytes) => readContainerFile(core, bytes));

  const isPaletteFile = (file: File) =>
    isContainerFile(file) || /\.(gpl|txt|csv|hex|ase|aco|act)$/i.test(file.name) || file.type.startsWith("text/");

  // Opens files however they came (chosen, dropped, pasted, shared to the app or opened with
  // it): the palette files one after another, each table in the place of the one before (the
  // last that reads stays), and the first picture; the figure shows one picture, so any other
  // is left out, and the message says so. Every problem goes into one message.
  // A pasted picture is named as the desktop names one, whatever name the clipboard gave it.
  async function openFiles(files: File[], pasted = false): Promise<void> {
    const problems: string[] = []; // and what the painter should know of the opening
    await noteContainers(core, files);
    const palettes = files.filter(isPaletteFile);
    let tables = 0;
    let shownName = "";
    for (const file of palettes) {
      const problem = await openPaletteFile(file);
      if (problem) {
        problems.push(problem);
      } else {
        tables += 1;
        shownName = file.name;
      }
    }
    if (tables > 1) {
      problems.push(`${tables} palette files were read one after another; the table shows the last, ${shownName}.`);
    }
    const [first, ...others] = files.filter((file) => !isPaletteFile(file));
    if (first) {
      const problem = await openPicture(first, first.name && !pasted ? first.name : core.dataPictureTitle(pasted));
      if (problem) {
        problems.push(problem);
      }
    }
    if (others.length > 0) {
      const named = others.slice(0, 3).map((file) => file.name || "a pasted picture");
      const items = others.length > named.length ? [...named, `${others.length - named.length} more`] : named;
      const list = items.length > 1 ? `${items.slice(0, -1).join(", ")} and ${items.at(-1)}` : items[0];
      problems.push(`Tintavo shows one picture at a time: ${list} ${others.length === 1 ? "was" : "were"} not opened.`);
    }
    say(problems.join(" "));
  }

  qualityInput.addEventListener("input", () => {
    qualityValue.value = qualityInput.value;
    showMix();
    table.qualityChanged();
    sheet?.qualityChanged();
  });

  // The palette: a pointer shows the colour under it, a tap or click picks it; a drag that
  // leaves the tap's reach picks nothing.
  let paletteDown: { x: number; y: number } | null = null;
  canvas.addEventListener("pointermove", (event) => {
    const at = pixelUnder(event);
    if (paletteDown && Math.hypot(event.clientX - paletteDown.x, event.clientY - paletteDown.y) > kTapSlop) {
      paletteDown = null;
    }
    if (at) {
      showHover(at.x, at.y);
    }
  });
  canvas.addEventListener("pointerdown", (event) => {
    paletteDown = { x: event.clientX, y: event.clientY };
    const at = pixelUnder(event);
    if (at) {
      showHover(at.x, at.y);
    }
  });
  canvas.addEventListener("pointerup", (event) => {
    const at = pixelUnder(event);
    if (at && paletteDown) {
      pick(at.x, at.y);
    }
    paletteDown = null;
  });
  canvas.addEventListener("pointercancel", () => {
    paletteDown = null;
  });
  canvas.addEventListener("keydown", (event) => {
    const step = event.shiftKey ? 10 : 1;
    const at = keyCursor ?? { x: Math.floor(paletteSide / 2), y: Math.floor(paletteSide / 2) };
    const moves: Record<string, [number, number]> = {
      ArrowLeft: [-step, 0],
      ArrowRight: [step, 0],
      ArrowUp: [0, -step],
      ArrowDown: [0, step],
    };
    const move = moves[event.key];
    if (move) {
      event.preventDefault();
      moveKeyCursor(keyCursor ? at.x + move[0] : at.x, keyCursor ? at.y + move[1] : at.y);
    } else if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      if (!keyCursor) {
        moveKeyCursor(at.x, at.y);
      }
      pick(at.x, at.y);
    }
  });
  canvas.addEventListener("blur", () => {
    cursor.hidden = true;
  });
  canvas.addEventListener("focus", () => {
    if (keyCursor) {
      cursor.hidden = false;
    }
  });

  element<HTMLButtonElement>("open-picture").addEventListener("click", () => pictureFile.click());
  element<HTMLButtonElement>("open-palette").addEventListener("click", () => paletteFile.click());
  for (const input of [pictureFile, paletteFile]) {
    input.addEventListener("change", () => {
      const files = [...(input.files ?? [])];
      input.value = "";
      void openFiles(files);
    });
  }
  backButton.addEventListener("click", () => {
    showPalette(true);
    canvas.focus();
  });
  backToPicture.addEventListener("click", showKeptPicture);
  // B on the palette (or the page) goes back to the picture, as the desktop's key does.
  document.addEventListener("keydown", (event) => {
    const target = event.target as HTMLElement;
    const plain = !event.ctrlKey && !event.metaKey && !event.altKey;
    if (plain && (event.key === "b" || event.key === "B") && keptName && !target.closest("input, select, textarea, [contenteditable]")) {
      event.preventDefault();
      showKeptPicture();
    }
  });

  document.addEventListener("dragover", (event) => {
    if (event.dataTransfer?.types.includes("Files")) {
      event.preventDefault();
      event.dataTransfer.dropEffect = "copy";
    }
  });
  document.addEventListener("drop", (event) => {
    const files = [...(event.dataTransfer?.files ?? [])];
    if (files.length > 0) {
      event.preventDefault();
      void openFiles(files);
    }
  });
  document.addEventListener("paste", (event) => {
    const files = [...(event.clipboardData?.files ?? [])];
    if (files.length > 0) {
      event.preventDefault();
      void openFiles(files, true);
    }
  });
  // The zoom keys wherever the focus is but in a field that takes them (a button, the page
  // itself), as the desktop's keys work while its control panel has the focus.
  document.addEventListener("keydown", (event) => {
    const target = event.target as HTMLElement;
    if (
      target !== pictureView.canvas &&
      !target.closest("input, select, textarea, [contenteditable]") &&
      ["+", "=", "-", "0"].includes(event.key)
    ) {
      pictureView.key(event);
    }
  });
  void openLaunched(openFiles);

  document.documentElement.dataset.ready = "true";
}

// The service worker keeps the site for offline use; it is registered once the page has
// loaded, so that its downloads do not hold up the first palette.
function keepOffline(): void {
  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    void navigator.serviceWorker.register("sw.js").catch(() => undefined);
  }
}

function cannotStart(error: unknown): void {
  say(`Tintavo could not start in this browser: ${String(error)}`);
}

// The core's module (downloading since the page's preload of it) is compiled and started.
function startCore(figure: Figure): void {
  Core.compile(fetch("tintavo.wasm", { credentials: "same-origin" }))
    .then(async (module) => run(figure, await Core.instantiate(module), module))
    .then(() => (document.readyState === "complete" ? keepOffline() : addEventListener("load", keepOffline)))
    .catch(cannotStart);
}

// The first palette is drawn at once, and the level slider redraws it from then on; the rest
// waits for the core, which is compiled once the palette is on screen, so that its work does
// not hold up that frame.
function start(figure: Figure): void {
  drawPalette(figure);
  levelInput.addEventListener("input", () => {
    levelValue.value = levelInput.value;
    if (state.showing === "palette") {
      drawPalette(figure);
    }
  });
  if (document.visibilityState === "hidden") {
    // A page opened in the background draws no frames.
    startCore(figure);
    return;
  }
  // A task queued from the next frame's animation callback runs once that frame has been
  // laid out and painted: the first palette is on screen (bench/web.mjs times it).
  const afterFrame = new MessageChannel();
  afterFrame.port1.onmessage = () => {
    performance.mark("tintavo-first-palette");
    startCore(figure);
  };
  requestAnimationFrame(() => afterFrame.port2.postMessage(null));
}

function loadFigure(): Figure | null {
  try {
    return Figure.fromBytes(fromBase64(TINTAVO_FIGURE_MODULE));
  } catch (error: unknown) {
    cannotStart(error);
    return null;
  }
}

const figure = loadFigure();
if (figure) {
  start(figure);
}

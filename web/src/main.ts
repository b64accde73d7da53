// The page: maps pointer, keys, files and sliders onto the core's calls and its answers onto
// the page. Every colour rule comes from the core (core.ts) and the figure's module
// (figure.ts); the browser decodes pictures. The Paints panel (paints.ts) has its searches
// made by the page's worker.
import { Core } from "./core";
import { isContainer, isContainerFile, noteContainers, readPaletteFile } from "./containers";
import { Figure, fromBase64, paletteSide } from "./figure";
import { openLaunched } from "./launch";
import { type FigureView, startPaints } from "./paints";
import { type MixingSheet, startSheet } from "./sheet";
import { startTable } from "./table";

// The figure's module, put into this script as base64 text by build.mjs.
declare const TINTAVO_FIGURE_MODULE: string;

const kMaxPictureBytes = 64 * 1024 * 1024;
const kMaxPictureMegapixels = 100;
// How much of a file's start the core needs to tell a picture format by.
const kFormatHeadBytes = 4096;

function element<T extends HTMLElement>(id: string): T {
  const found = document.getElementById(id);
  if (!found) {
    throw new Error(`the page has no #${id}`);
  }
  return found as T;
}

const canvas = element<HTMLCanvasElement>("figure");
const context = canvas.getContext("2d", { alpha: false }) as CanvasRenderingContext2D;
const cursor = element<HTMLDivElement>("cursor");
const levelInput = element<HTMLInputElement>("level");
const levelValue = element<HTMLOutputElement>("level-value");
const qualityInput = element<HTMLInputElement>("quality");
const qualityValue = element<HTMLOutputElement>("quality-value");
const pictureFile = element<HTMLInputElement>("picture-file");
const paletteFile = element<HTMLInputElement>("palette-file");
const backButton = element<HTMLButtonElement>("back");
const message = element<HTMLParagraphElement>("message");
const hoverSwatch = element<HTMLSpanElement>("hover-swatch");
const hoverText = element<HTMLSpanElement>("hover-text");
const complementSwatch = element<HTMLSpanElement>("complement-swatch");
const complementText = element<HTMLSpanElement>("complement-text");
const mixEmpty = element<HTMLParagraphElement>("mix-empty");
const mixBody = element<HTMLDivElement>("mix-body");
const pickedSwatch = element<HTMLSpanElement>("picked-swatch");
const pickedRgb = element<HTMLSpanElement>("picked-rgb");
const mixLabels = element<HTMLUListElement>("mix-labels");

// What the figure shows, 515 × 515 RGBA: the palette's pixels in the figure module's memory,
// or the fitted picture's.
let shown = new ImageData(1, 1);
let showingPicture = false;
let pictureSize = { width: 0, height: 0 };
let figureSquare = paletteSide; // the side of the palette's figure, at the top left
// Told of every change of what the figure shows, once the Paints panel is there.
let figureShown: ((view: FigureView) => void) | null = null;
let picked: [number, number, number] | null = null;
let keyCursor: { x: number; y: number } | null = null;

const css = (rgb: number) => `#${rgb.toString(16).padStart(6, "0")}`;

function say(text: string): void {
  message.textContent = text;
}

function pixelAt(x: number, y: number): [number, number, number] {
  const i = (y * paletteSide + x) * 4;
  return [shown.data[i] as number, shown.data[i + 1] as number, shown.data[i + 2] as number];
}

// The pixel of the figure under a pointer position, or null outside it.
function pixelUnder(event: PointerEvent): { x: number; y: number } | null {
  const box = canvas.getBoundingClientRect();
  const x = Math.floor(((event.clientX - box.left) / box.width) * paletteSide);
  const y = Math.floor(((event.clientY - box.top) / box.height) * paletteSide);
  return x >= 0 && y >= 0 && x < paletteSide && y < paletteSide ? { x, y } : null;
}

// What the figure shows, for the hatching: the figure, not the palette's black ground (above
// level 0, black is no colour of the figure) or a picture's white surround.
function figureView(): FigureView {
  return showingPicture
    ? { pixels: shown.data, ...pictureSize, ground: null }
    : { pixels: shown.data, width: figureSquare, height: figureSquare, ground: Number(levelInput.value) > 0 ? 0 : null };
}

function paint(): void {
  context.putImageData(shown, 0, 0);
  figureShown?.(figureView());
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
  const paints = startPaints(core, module, { quality, picked: () => picked });
  figureShown = paints.figureChanged;
  figureShown(figureView());

  function showHover(x: number, y: number): void {
    // The desktop writes the colour's caption in its complement over the colour; that text
    // cannot be read over greys, so the page shows the complement as a swatch of its own.
    const [red, green, blue] = pixelAt(x, y);
    hoverSwatch.style.background = css((red << 16) | (green << 8) | blue);
    hoverText.textContent = `${core.rgbText(red, green, blue)}   ${core.hexText(red, green, blue)}`;
    const complement = core.complement(red, green, blue);
    const [cRed, cGreen, cBlue] = [complement >>> 16, (complement >>> 8) & 0xff, complement & 0xff];
    complementSwatch.style.background = css(complement);
    complementText.textContent = `complement: ${core.rgbText(cRed, cGreen, cBlue)}   ${core.hexText(cRed, cGreen, cBlue)}`;
  }

  function showMix(): void {
    if (!picked) {
      return;
    }
    const [red, green, blue] = picked;
    const recipe = core.recipe(red, green, blue, quality());
    pickedSwatch.style.background = css((red << 16) | (green << 8) | blue);
    pickedRgb.textContent = core.rgbText(red, green, blue);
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
    paints.recipeWanted();
  }

  function pick(x: number, y: number): void {
    picked = pixelAt(x, y);
    showMix();
  }

  function moveKeyCursor(x: number, y: number): void {
    keyCursor = { x: Math.min(Math.max(x, 0), paletteSide - 1), y: Math.min(Math.max(y, 0), paletteSide - 1) };
    cursor.style.left = `${((keyCursor.x + 0.5) / paletteSide) * 100}%`;
    cursor.style.top = `${((keyCursor.y + 0.5) / paletteSide) * 100}%`;
    cursor.hidden = false;
    showHover(keyCursor.x, keyCursor.y);
  }

  function showPalette(): void {
    showingPicture = false;
    canvas.setAttribute("aria-label", "Palette");
    backButton.hidden = true;
    levelInput.disabled = false;
    drawPalette(figure);
  }

  // Opens a picture; returns what went wrong, or null once it is shown.
  async function openPicture(file: Blob, name: string): Promise<string | null> {
    if (file.size > kMaxPictureBytes) {
      return `${name}: this picture is larger than ${kMaxPictureBytes / 1024 / 1024} MB, the most Tintavo opens.`;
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
    if (bitmap.width * bitmap.height > kMaxPictureMegapixels * 1e6) {
      bitmap.close();
      return `${name}: this picture has more than ${kMaxPictureMegapixels} megapixels, the most Tintavo opens.`;
    }
    const fitted = core.fittedSize(bitmap.width, bitmap.height);
    let fittedBitmap = bitmap;
    if (fitted.width !== bitmap.width || fitted.height !== bitmap.height) {
      fittedBitmap = await createImageBitmap(bitmap, {
        resizeWidth: fitted.width,
        resizeHeight: fitted.height,
        resizeQuality: "high",
      });
      bitmap.close();
    }
    // Transparent parts over white, and white around the picture.
    const work = new OffscreenCanvas(paletteSide, paletteSide);
    const workContext = work.getContext("2d", { alpha: false }) as OffscreenCanvasRenderingContext2D;
    workContext.fillStyle = "#ffffff";
    workContext.fillRect(0, 0, paletteSide, paletteSide);
    workContext.drawImage(fittedBitmap, 0, 0);
    fittedBitmap.close();
    shown = workContext.getImageData(0, 0, paletteSide, paletteSide);
    showingPicture = true;
    pictureSize = fitted;
    canvas.setAttribute("aria-label", "Picture");
    backButton.hidden = false;
    levelInput.disabled = true;
    paint();
    return null;
  }

  // The palette table (table.ts) and the mixing sheet (sheet.ts); a container file is read by
  // the containers' module, any other palette file by the table's worker.
  const table = startTable(module, { quality });
  let sheet: MixingSheet | null = null;
  startSheet(module, { quality })
    .then((started) => (sheet = started))
    .catch((error: unknown) => say(`The mixing sheet could not start: ${String(error)}`));
  const openPaletteFile = (file: File) =>
    table.open(file, async (bytes) => (isContainer(core, bytes, true) ? readPaletteFile(core, bytes) : null));

  const isPaletteFile = (file: File) =>
    isContainerFile(file) || /\.(gpl|txt|csv|hex|ase|aco|act)$/i.test(file.name) || file.type.startsWith("text/");

  // Opens files however they came (chosen, dropped, pasted, shared to the app or opened with
  // it): the palette files one after another, each table in the place of the one before (the
  // last that reads stays), and the first picture; the figure shows one picture, so any other
  // is left out, and the message says so. Every problem goes into one message.
  async function openFiles(files: File[]): Promise<void> {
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
      const problem = await openPicture(first, first.name || "The pasted picture");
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

  canvas.addEventListener("pointermove", (event) => {
    const at = pixelUnder(event);
    if (at) {
      showHover(at.x, at.y);
    }
  });
  canvas.addEventListener("pointerdown", (event) => {
    const at = pixelUnder(event);
    if (at) {
      showHover(at.x, at.y);
    }
  });
  canvas.addEventListener("pointerup", (event) => {
    const at = pixelUnder(event);
    if (at) {
      pick(at.x, at.y);
    }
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
    showPalette();
    canvas.focus();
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
      void openFiles(files);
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
    if (!showingPicture) {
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

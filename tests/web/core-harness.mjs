// Loads the web edition's core and figure (web/src/core.ts and figure.ts, bundled in memory by
// the page's own esbuild) over the built WebAssembly modules, and the native helper's answers
// to compare them with. Paths come from the environment: TINTAVO_WASM (the core's module),
// TINTAVO_FIGURE_WASM (the figure's), TINTAVO_NATIVE_CORE (the native helper,
// tests/web/native_core.cpp).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { readFileSync } from "node:fs";
import path from "node:path";
import readline from "node:readline";
import { fileURLToPath } from "node:url";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");

function required(name) {
  const value = process.env[name];
  if (!value) {
    throw new Error(`${name} is not set`);
  }
  return value;
}

async function importPageModule(name) {
  const esbuild = createRequire(path.join(root, "web/package.json"))("esbuild");
  const bundle = await esbuild.build({
    entryPoints: [path.join(root, "web/src", name)],
    bundle: true,
    format: "esm",
    platform: "neutral",
    write: false,
  });
  const source = Buffer.from(bundle.outputFiles[0].contents).toString("base64");
  return import(`data:text/javascript;base64,${source}`);
}

export async function loadCore() {
  const { Core } = await importPageModule("core.ts");
  return Core.load(readFileSync(required("TINTAVO_WASM")));
}

export async function loadFigure() {
  const { Figure } = await importPageModule("figure.ts");
  return Figure.fromBytes(readFileSync(required("TINTAVO_FIGURE_WASM")));
}

export function nativeOutput(args) {
  return new Promise((resolve, reject) => {
    const child = spawn(required("TINTAVO_NATIVE_CORE"), args, { stdio: ["ignore", "pipe", "inherit"] });
    const chunks = [];
    child.stdout.on("data", (chunk) => chunks.push(chunk));
    child.on("error", reject);
    child.on("close", (code) => (code === 0 ? resolve(Buffer.concat(chunks)) : reject(new Error(`native_core ${args.join(" ")}: exit ${code}`))));
  });
}

const hex6 = (rgb) => rgb.toString(16).padStart(6, "0");
const hexBytes = (bytes) => Buffer.from(bytes).toString("hex");

// The record native_core prints for a colour at a quality, made from the wasm core's answers.
export function wasmRecord(core, red, green, blue, quality) {
  const recipe = core.recipe(red, green, blue, quality);
  let record = `${red},${green},${blue},${quality}\t${core.rgbText(red, green, blue)}\t${hex6(core.complement(red, green, blue))}\t${recipe.lines.replaceAll("\n", "|")}`;
  for (const label of recipe.labels) {
    record += `\t${label.shown ? label.caption : "-"}\t${label.paint}\t${hex6(label.color)}\t${label.title}\t${label.shown ? label.line : "-"}`;
  }
  return record;
}

// Runs native_core with `args` and compares each line it prints with the one `made` makes of
// it from the wasm core's answers. Returns the number compared and the first differences (at
// most `keep`).
async function compareLines(args, made, keep) {
  const child = spawn(required("TINTAVO_NATIVE_CORE"), args, { stdio: ["ignore", "pipe", "inherit"] });
  const exited = new Promise((resolve) => child.on("close", resolve));
  let compared = 0;
  let differing = 0;
  const differences = [];
  for await (const line of readline.createInterface({ input: child.stdout, crlfDelay: Infinity })) {
    const mine = made(line);
    ++compared;
    if (mine !== line) {
      ++differing;
      if (differences.length < keep) {
        differences.push({ native: line, wasm: mine });
      }
    }
  }
  const code = await exited;
  if (code !== 0) {
    throw new Error(`native_core ${args[0]}: exit ${code}`);
  }
  return { compared, differing, differences };
}

// Compares every record of `native_core recipes SEED COUNT` with the wasm core's.
export function compareRecipes(core, seed, count, keep = 10) {
  return compareLines(
    ["recipes", String(seed), String(count)],
    (line) => {
      const [red, green, blue, quality] = line.slice(0, line.indexOf("\t")).split(",").map(Number);
      return wasmRecord(core, red, green, blue, quality);
    },
    keep,
  );
}

// Compares every record of `native_core paints SEED COUNT` with the wasm core's recipe for the
// same choice of tubes and colour, choosing the tubes again only when the choice changes (as
// the page keeps one finder for many colours).
export function comparePaintRecipes(core, seed, count, keep = 10) {
  let chosen = null;
  let mixtures = 0;
  return compareLines(
    ["paints", String(seed), String(count)],
    (line) => {
      const [set, tubes, quality, maxTubes, , rgb] = line.split("\t");
      const choice = `${set}\t${tubes}\t${quality}\t${maxTubes}`;
      if (choice !== chosen) {
        const indices = tubes === "all" ? null : tubes.split(",").map(Number);
        mixtures = core.choosePaints(Number(set), indices, Number(quality), Number(maxTubes));
        chosen = choice;
      }
      const color = parseInt(rgb, 16);
      const json = core.paintRecipeJson(color >>> 16, (color >>> 8) & 0xff, color & 0xff);
      return `${choice}\t${mixtures}\t${rgb}\t${json}`;
    },
    keep,
  );
}

// The lines native_core palettefile prints, made from the wasm core's reading of the bytes.
export function wasmPaletteLines(core, bytes) {
  return core
    .readPalette(bytes)
    .map((entry) =>
      entry.kind === "color"
        ? `C ${entry.line} ${hex6(entry.color)} ${hexBytes(entry.nameBytes)}`
        : entry.kind === "error"
          ? `E ${entry.line} ${hexBytes(entry.messageBytes)}`
          : `N ${hexBytes(entry.reasonBytes)}`,
    );
}

// Opens `picture` ({ width, height, colour }) in the core's picture workspace under node, band
// by band as the page hands it over, and readies its view at `width` × `height`; `wasm` and
// `memory` are the core's raw exports and memory (core.raw()).
export function openCoreWorkspace(wasm, memory, picture, width, height) {
  const band = wasm.tv_ws_open(picture.width, picture.height);
  assert.notEqual(band, 0);
  const rows = wasm.tv_ws_band_rows();
  for (let top = 0; top < picture.height; top += rows) {
    const bytes = new Uint8Array(memory.buffer, band, 4 * picture.width * rows);
    for (let y = top; y < Math.min(top + rows, picture.height); ++y) {
      for (let x = 0; x < picture.width; ++x) {
        bytes.set(picture.colour(x, y).map(Math.floor), 4 * ((y - top) * picture.width + x));
      }
    }
    wasm.tv_ws_band(top, Math.min(rows, picture.height - top));
  }
  assert.equal(wasm.tv_ws_ready(width, height), 1);
}

// The WebAssembly build of the core against the native one and against the worked examples.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";

import { compareRecipes, loadCore, loadFigure, nativeOutput, root, wasmPaletteLines } from "./core-harness.mjs";

const core = await loadCore();
const figure = await loadFigure();

// The palette files of the tests: the GIMP palette of tests/data, and the palette reader's fuzz
// seeds without their first byte (which tells the fuzz target how to hand out the rest), each
// written to a file of its own.
const paletteFolder = mkdtempSync(path.join(os.tmpdir(), "tintavo-palettes-"));
process.on("exit", () => rmSync(paletteFolder, { recursive: true, force: true }));
const seeds = path.join(root, "tests/fuzz/seeds/palettereader");
const paletteFiles = [
  path.join(root, "tests/data/sunset.gpl"),
  ...readdirSync(seeds).map((name) => {
    const file = path.join(paletteFolder, name);
    writeFileSync(file, readFileSync(path.join(seeds, name)).subarray(1));
    return file;
  }),
];

test("the worked examples of the mix", () => {
  const table = readFileSync(path.join(root, "tests/data/mix_examples.tsv"), "utf8");
  let rows = 0;
  for (const row of table.split("\n")) {
    if (row === "" || row.startsWith("#")) {
      continue;
    }
    const [red, green, blue, quality, primaryPaint, secondaryPaint, , , , , ...labels] = row.split("\t");
    const recipe = core.recipe(Number(red), Number(green), Number(blue), Number(quality));
    const where = `row ${row}`;
    assert.equal(recipe.labels[0].paint, primaryPaint, where);
    assert.equal(recipe.labels[1].paint, secondaryPaint, where);
    // n for primary, secondary and white, the black text for black, "-" hidden, "only" for
    // only black, which then shows the whole quality.
    const expected = labels.map((text, i) => {
      if (text === "-") {
        return "-";
      }
      if (i === 2) {
        return `Parts:   ${text === "only" ? quality : text}${text === "only" ? "    " : "  "}`;
      }
      return ` Parts:   ${text}      `;
    });
    assert.deepEqual(
      recipe.labels.map((label) => (label.shown ? label.caption : "-")),
      expected,
      where,
    );
    ++rows;
  }
  assert.ok(rows >= 10, `only ${rows} examples read`);
});

test("recipes of a million seeded colours at qualities 10 and 100, as the native core's", async () => {
  const count = Number(process.env.TINTAVO_PARITY_COLORS ?? 1000000);
  const result = await compareRecipes(core, 20, count);
  assert.equal(result.compared, 2 * count);
  assert.deepEqual(result.differences, []);
});

test("DrawPalette pixel for pixel as the native core's", async () => {
  // From the largest figure down, so that what an earlier draw left must be gone.
  for (const level of [255, 0, 1, 3, 140, 255, 3]) {
    const native = await nativeOutput(["palette", String(level)]);
    const rgba = figure.drawPalette(level);
    assert.equal(native.length, 515 * 515 * 3);
    let firstDifference = -1;
    for (let i = 0, j = 0; i < native.length; i += 3, j += 4) {
      if (rgba[j] !== native[i] || rgba[j + 1] !== native[i + 1] || rgba[j + 2] !== native[i + 2] || rgba[j + 3] !== 255) {
        firstDifference = i / 3;
        break;
      }
    }
    assert.equal(firstDifference, -1, `level ${level}: pixel ${firstDifference % 515}, ${Math.floor(firstDifference / 515)} differs`);
  }
});

test("every palette file of the tests read as the native core reads it", async () => {
  for (const file of paletteFiles) {
    const native = (await nativeOutput(["palettefile", file])).toString("utf8").split("\n").filter(Boolean);
    assert.ok(native.length > 0 || readFileSync(file).length === 0, `${file}: nothing read`);
    assert.deepEqual(wasmPaletteLines(core, readFileSync(file)), native, file);
  }
});

test("CSV and JSON Lines of every palette file of the tests as tintavo-mix writes them", async () => {
  const mix = process.env.TINTAVO_MIX;
  assert.ok(mix, "TINTAVO_MIX is not set");
  for (const file of paletteFiles) {
    const colours = core.readPalette(readFileSync(file)).filter((entry) => entry.kind === "color");
    for (const quality of [10, 100]) {
      for (const [form, made] of [
        ["--csv", core.csv(colours, quality)],
        ["--json", core.jsonLines(colours, quality)],
      ]) {
        // tintavo-mix exits 2 for a file with bad lines, having written every colour.
        const result = spawnSync(mix, [form, "-q", String(quality), file], { encoding: "utf8" });
        assert.ok(result.status === 0 || result.status === 2, `${form} ${file}: exit ${result.status}`);
        assert.equal(made, result.stdout, `${form} -q ${quality} ${file}`);
      }
    }
  }
});

#!/usr/bin/env node
// The real-paint recipe search in WebAssembly (the web edition's tintavo.wasm under node,
// through the page's own web/src/core.ts) against the native build, as ratios in one run: all
// 13 acrylics, up to 3 tubes a recipe, quality 10,
// - a cold recipe: the table of mixtures made (tv_paint_choose), then one recipe
//   (tv_paint_recipe, with its JSON);
// - a warm recipe: tv_paint_recipe with the table kept;
// each timed one at a time over the colours bench/paint_search times (colour i is
// (i × 2654435761) mod 2^24 as 0xRRGGBB), p50 and p95 taken as paint_search takes them, beside
// paint_search's own figures. One untimed round first lets the engine's optimising compiler
// take the module's hot code, as it has on a page that has mixed a few colours; the first
// cold recipe of a fresh module, before that, is printed on its own.
// Then the view of what all 13 acrylics (up to 3 tubes) can mix on the 515 × 515 palette at
// levels 255 and 140, against paint_search's native figures for it (paints::Reach made, every
// pixel marked): in the module under node, made as the page's worker makes it (the reach, then
// the marks two rows at a time), the first on a fresh module and the median of three after;
// and in headless Chromium through the page's own worker, when the site (WASM's folder) is
// there: from the toggle's change to the hatching on screen, each on a page opened afresh
// (whose worker starts with no table), medians of three, with the page's long tasks meanwhile
// (target: none over 50 ms, the search being the worker's).
//   scripts/web --build && node bench/paints_wasm.mjs [WASM] [--native PAINT_SEARCH] [--count N]
//     [--figure FIGURE_WASM] [--smoke]
import { spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { values, positionals } = parseArgs({
  allowPositionals: true,
  options: {
    native: { type: "string" },
    count: { type: "string", default: "200" },
    figure: { type: "string" },
    smoke: { type: "boolean", default: false },
  },
});
const count = Number(values.count);
if (!Number.isInteger(count) || count < 1 || positionals.length > 1) {
  console.error("usage: node bench/paints_wasm.mjs [WASM] [--native PAINT_SEARCH] [--count N] [--figure FIGURE_WASM] [--smoke]");
  process.exit(2);
}
process.env.TINTAVO_WASM = path.resolve(positionals[0] ?? path.join(root, "build/web/tintavo.wasm"));
const native = path.resolve(values.native ?? path.join(root, "build/default/bench/paint_search"));
process.env.TINTAVO_FIGURE_WASM = path.resolve(values.figure ?? path.join(root, "build/wasm/figure.wasm"));
const { loadCore, loadFigure } = await import(path.join(root, "tests/web/core-harness.mjs"));

const quality = 10;
const maxTubes = 3;
const colour = (i) => Number((BigInt(i) * 2654435761n) % 2n ** 24n);
// As paint_search takes them: the value at the fraction's place in the sorted times.
const percentile = (times, fraction) => {
  const sorted = [...times].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
};
const ms = (value) => `${value.toFixed(3)} ms`;
const ratio = (a, b) => `${(a / b).toFixed(2)} ×`;

// What the answers add up to, so that none can be left unread.
let length = 0;
const recipe = (core, i) => {
  const rgb = colour(i);
  length += core.paintRecipeJson(rgb >>> 16, (rgb >>> 8) & 0xff, rgb & 0xff).length;
};

const firstCore = await loadCore();
const acrylics = firstCore.paintSets().findIndex((set) => set.name === "acrylics");
let start = performance.now();
firstCore.choosePaints(acrylics, null, quality, maxTubes);
recipe(firstCore, 0);
const first = performance.now() - start;

const core = await loadCore();
for (let i = 0; i < 20; ++i) {
  core.choosePaints(acrylics, null, quality, maxTubes);
  recipe(core, i);
}
const cold = [];
let mixtures = 0;
for (let i = 0; i < count; ++i) {
  start = performance.now();
  mixtures = core.choosePaints(acrylics, null, quality, maxTubes);
  recipe(core, i);
  cold.push(performance.now() - start);
}
const warm = [];
core.choosePaints(acrylics, null, quality, maxTubes);
for (let i = 0; i < count; ++i) {
  start = performance.now();
  recipe(core, i);
  warm.push(performance.now() - start);
}
if (length === 0) {
  throw new Error("the wasm core answered no recipe");
}

const wasmFigures = {
  cold: [percentile(cold, 0.5), percentile(cold, 0.95)],
  warm: [percentile(warm, 0.5), percentile(warm, 0.95)],
};
console.log(`acrylics, all 13 tubes, up to ${maxTubes} a recipe, quality ${quality}, ${count} colours; a table of ${mixtures} mixtures`);
console.log(`the first cold recipe of a fresh module: ${ms(first)}`);

let nativeFigures = null;
if (existsSync(native)) {
  const result = spawnSync(native, ["--set", "acrylics", "--quality", String(quality), "--tubes", String(maxTubes), "--count", String(count), "--json"], {
    encoding: "utf8",
  });
  if (result.status !== 0) {
    throw new Error(`${native}: exit ${result.status}: ${result.stderr}`);
  }
  const figures = JSON.parse(result.stdout);
  if (figures.mixtures !== mixtures) {
    throw new Error(`the native table holds ${figures.mixtures} mixtures, the wasm one ${mixtures}`);
  }
  nativeFigures = {
    cold: [figures.cold_p50_ms, figures.cold_p95_ms],
    warm: [figures.warm_p50_ms, figures.warm_p95_ms],
    reach: { 255: figures.reach_255_ms, 140: figures.reach_140_ms },
  };
} else {
  console.log(`(no native paint_search at ${native}: the wasm figures alone)`);
}
for (const [name, what] of [
  ["cold", "a cold recipe (the table made, then one recipe)"],
  ["warm", "a warm recipe (the table kept)"],
]) {
  const [p50, p95] = wasmFigures[name];
  let line = `${what}: wasm p50 ${ms(p50)}, p95 ${ms(p95)}`;
  if (nativeFigures) {
    const [nativeP50, nativeP95] = nativeFigures[name];
    line += `; native p50 ${ms(nativeP50)}, p95 ${ms(nativeP95)}; wasm/native p50 ${ratio(p50, nativeP50)}, p95 ${ratio(p95, nativeP95)}`;
  }
  console.log(line);
}

// The reachable view: every acrylic, up to 3 tubes (the choice a painter starts with).
const median = (times) => [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)];
const levels = [255, 140];
const rounds = values.smoke ? 1 : 3;
const against = (level, time) => (nativeFigures ? `, ${ratio(time, nativeFigures.reach[level])} native's ${ms(nativeFigures.reach[level])}` : "");
const figure = await loadFigure();
let reached = 0;
const reachView = (module, level) => {
  const start = performance.now();
  module.readChoice(module.defaultChoiceText());
  module.chooseReach();
  const marking = module.startMarking(figure.drawPalette(level), 515, 515);
  while (marking.mark(2)) {
    // two rows a step, as the worker marks them
  }
  reached += marking.marks().reduce((sum, mark) => sum + mark, 0);
  marking.free();
  return performance.now() - start;
};
for (const level of levels) {
  const first = reachView(await loadCore(), level);
  const again = await loadCore();
  const times = Array.from({ length: rounds }, () => reachView(again, level));
  console.log(
    `what every acrylic reaches on the palette at level ${level}, under node: the first on a fresh module ${ms(first)}, then ${ms(median(times))} (median of ${rounds})${against(level, median(times))} (target at most 2.5 ×)`,
  );
}
if (reached === 0) {
  throw new Error("the wasm core reached no colour");
}

const site = path.dirname(process.env.TINTAVO_WASM);
if (existsSync(path.join(site, "index.html"))) {
  process.env.TINTAVO_WEB_SITE = site;
  const { launch, serve } = await import(path.join(root, "tests/web/browser-harness.mjs"));
  const server = await serve();
  const browser = await launch({ serviceWorkers: "block" });
  try {
    for (const level of levels) {
      const times = [];
      const longTasks = [];
      for (let round = 0; round < rounds; ++round) {
        const page = await browser.context.newPage();
        await page.goto(server.url);
        await page.waitForSelector("html[data-ready]");
        await page.evaluate(() => {
          window.longTasks = [];
          new PerformanceObserver((list) => window.longTasks.push(...list.getEntries().map((entry) => entry.duration))).observe({ type: "longtask" });
        });
        times.push(
          await page.evaluate(async (at) => {
            const levelInput = document.getElementById("level");
            levelInput.value = String(at);
            levelInput.dispatchEvent(new Event("input"));
            const overlay = document.getElementById("reach-overlay");
            const toggle = document.getElementById("reach-toggle");
            const start = performance.now();
            const shown = new Promise((resolve) => {
              const observer = new MutationObserver(() => {
                if (!overlay.hidden) {
                  observer.disconnect();
                  resolve();
                }
              });
              observer.observe(overlay, { attributes: true });
            });
            toggle.checked = true;
            toggle.dispatchEvent(new Event("change"));
            await shown;
            return performance.now() - start;
          }, level),
        );
        // Long tasks are reported a moment after they end.
        await page.waitForTimeout(100);
        longTasks.push(...(await page.evaluate(() => window.longTasks)));
        await page.close();
      }
      console.log(
        `what every acrylic reaches on the palette at level ${level}, in the page's worker in Chromium, from the toggle to the hatching on screen: ${ms(median(times))} (median of ${rounds})${against(level, median(times))} (target at most 2.5 ×)`,
      );
      console.log(
        `  the page's long tasks meanwhile: ${longTasks.length === 0 ? "none" : `${longTasks.length}, the longest ${ms(Math.max(...longTasks))}`} (target none over 50 ms)`,
      );
    }
  } finally {
    await browser.close();
    await server.stop();
  }
} else {
  console.log(`(no site at ${site}: the reachable view in the page's worker is left out)`);
}

#!/usr/bin/env node
// The web edition's speed and size, in headless Chromium (Debian's), as ratios against bare
// baselines measured in the same run:
// - navigation to the first palette on screen (each page marks it once the frame that shows
//   it has been painted), against a bare page that fills a 515 × 515 canvas from JavaScript
//   (bench/web-baseline/);
// - a level change (the slider's input handler: the wasm draw and the canvas update), against
//   the same fill in plain JavaScript, and its 95th percentile against one frame (16.7 ms);
// - a 24-megapixel JPEG to the fitted picture on screen (the first view, the browser's draft
//   of the decoded picture), against a bare page's same work: createImageBitmap with a resize
//   to the size the view fitted it to, drawn on a canvas, until that frame is painted; and to
//   the view drawn whole by the core once its rows and levels are in;
// - the page, its script, styles, manifest, service worker and wasm, gzip-compressed.
//   scripts/web --build && node bench/web.mjs [SITE] [--smoke]
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { gzipSync } from "node:zlib";

import { chromium, definePhoto, here, launch, median, ms, openPage, percentile, ratio, serve, siteArgument, smoke } from "./web_bench.mjs";

const site = siteArgument;
process.env.TINTAVO_WEB_SITE = mkdtempSync(path.join(os.tmpdir(), "tintavo-bench-"));
const served = process.env.TINTAVO_WEB_SITE;
cpSync(site, served, { recursive: true });
cpSync(path.join(here, "web-baseline"), path.join(served, "baseline"), { recursive: true });

const server = await serve();
const browser = await launch();
// A browser without a profile, whose every new context starts with nothing cached.
const fresh = await chromium.launch({
  executablePath: process.env.TINTAVO_CHROMIUM ?? "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
try {
  // Navigation to the first palette on screen: a new context each time (nothing cached, no
  // service worker yet, as on a first visit), the two pages interleaved.
  const firstPalette = async (url) => {
    const context = await fresh.newContext();
    const page = await context.newPage();
    await page.goto(url);
    const at = await page.evaluate(
      () =>
        new Promise((resolve) => {
          const look = () => {
            const mark = performance.getEntriesByName("tintavo-first-palette")[0];
            if (mark) {
              resolve(mark.startTime);
            } else {
              setTimeout(look, 5);
            }
          };
          look();
        }),
    );
    await context.close();
    return at;
  };
  const runs = smoke ? 1 : 31;
  const pageTimes = [];
  const bareTimes = [];
  for (let run = 0; run < runs; ++run) {
    bareTimes.push(await firstPalette(`${server.url}baseline/index.html?${run}`));
    pageTimes.push(await firstPalette(`${server.url}?${run}`));
  }
  console.log(
    `first palette on screen: ${ms(median(pageTimes))} against a bare canvas page's ${ms(median(bareTimes))}: ${ratio(median(pageTimes), median(bareTimes))} (medians of ${runs}; target at most 1.5 ×)`,
  );

  // A level change: every level from 0 to 255 and back, through the slider's input event.
  const { page } = await openPage(browser.context, server.url);
  // Each change is timed for the percentile; the ratio compares the means of whole rounds of
  // 512 changes, since the page's clock counts in steps of 0.1 ms, as long as a change takes.
  const levelTimes = await page.evaluate((rounds) => {
    const input = document.getElementById("level");
    const times = [];
    const means = [];
    for (let round = 0; round < rounds; ++round) {
      const roundStart = performance.now();
      for (let step = 0; step < 512; ++step) {
        input.value = String(step < 256 ? step : 511 - step);
        const start = performance.now();
        input.dispatchEvent(new Event("input"));
        times.push(performance.now() - start);
      }
      means.push((performance.now() - roundStart) / 512);
    }
    return { times, means };
  }, smoke ? 1 : 4);
  const bare = await browser.context.newPage();
  await bare.goto(`${server.url}baseline/index.html`);
  await bare.waitForFunction(() => typeof window.fill === "function");
  const fillMeans = await bare.evaluate((rounds) => {
    const means = [];
    for (let round = 0; round < rounds; ++round) {
      const roundStart = performance.now();
      for (let step = 0; step < 512; ++step) {
        window.fill(step < 256 ? step : 511 - step);
      }
      means.push((performance.now() - roundStart) / 512);
    }
    return means;
  }, smoke ? 1 : 4);
  const levelMean = median(levelTimes.means);
  const fillMean = median(fillMeans);
  console.log(
    `level change: ${ms(levelMean)} on average, 95th percentile ${ms(percentile(levelTimes.times, 95))} (target under 16.7 ms); a plain JavaScript fill: ${ms(fillMean)}: ${ratio(levelMean, fillMean)} (target at most 1.5 ×; medians of the rounds' means)`,
  );

  // A 24-megapixel JPEG, made in the page, dropped on it; against createImageBitmap with the
  // resize to the same fitted size, drawn and painted.
  const pictureRuns = smoke ? 1 : 5;
  // In front, as a painter's page is: a page behind another draws no frames.
  await page.bringToFront();
  await page.evaluate(definePhoto);
  const pictureTimes = await page.evaluate(async (runs) => {
    const blob = await window.benchPhoto();
    const file = new File([blob], "photo.jpg", { type: "image/jpeg" });
    const figure = document.getElementById("picture");
    const mine = [];
    const whole = [];
    const theirs = [];
    for (let run = 0; run < runs; ++run) {
      const start = performance.now();
      const shown = new Promise((resolve) => {
        const observer = new MutationObserver(() => {
          if ((figure.getAttribute("aria-label") ?? "").startsWith("Picture: ")) {
            observer.disconnect();
            resolve();
          }
        });
        observer.observe(figure, { attributes: true });
      });
      const transfer = new DataTransfer();
      transfer.items.add(file);
      document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      await shown;
      // On screen: a task queued from the next frame's animation callback runs once that frame
      // has been painted, as the first palette's mark.
      await new Promise((resolve) =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = resolve;
          channel.port2.postMessage(null);
        }),
      );
      mine.push(performance.now() - start);
      // The first view is a draft of the picture's own pixels until its reduced levels are
      // made, between frames; the bare decode is timed once the view is drawn whole.
      while (figure.dataset.draft === "true") {
        await new Promise((resolve) => setTimeout(resolve, 1));
      }
      whole.push(performance.now() - start);
      const view = { width: figure.width, height: figure.height, cssWidth: figure.clientWidth, cssHeight: figure.clientHeight };
      document.getElementById("back").click();

      // The bare page's same work: the photo decoded and resized to the size the view fitted
      // it to, drawn on a canvas of the view's size, until that frame has been painted.
      const bare = document.createElement("canvas");
      bare.width = view.width;
      bare.height = view.height;
      const scale = Math.min(bare.width / 6000, bare.height / 4000);
      const fitted = [Math.round(6000 * scale), Math.round(4000 * scale)];
      bare.style.cssText = `position: fixed; left: 0; top: 0; width: ${view.cssWidth}px; height: ${view.cssHeight}px`;
      document.body.append(bare);
      const startBare = performance.now();
      const bitmap = await createImageBitmap(blob, { resizeWidth: fitted[0], resizeHeight: fitted[1], resizeQuality: "high" });
      bare.getContext("2d").drawImage(bitmap, 0, 0);
      await new Promise((resolve) =>
        requestAnimationFrame(() => {
          const channel = new MessageChannel();
          channel.port1.onmessage = resolve;
          channel.port2.postMessage(null);
        }),
      );
      theirs.push(performance.now() - startBare);
      bitmap.close();
      bare.remove();
    }
    return { mine, whole, theirs, bytes: blob.size };
  }, pictureRuns);
  console.log(
    `24-megapixel JPEG (${(pictureTimes.bytes / 1e6).toFixed(1)} MB) to the fitted picture on screen: ${ms(median(pictureTimes.mine))} against createImageBitmap with the resize, drawn and painted, ${ms(median(pictureTimes.theirs))}: ${ratio(median(pictureTimes.mine), median(pictureTimes.theirs))} (medians of ${pictureRuns}; target at most 1.2 ×); drawn whole from its reduced levels after ${ms(median(pictureTimes.whole))}: ${ratio(median(pictureTimes.whole), median(pictureTimes.theirs))}`,
  );
} finally {
  await fresh.close();
  await browser.close();
  await server.stop();
  rmSync(served, { recursive: true, force: true });
}

// Size: what a first visit downloads but the icons, compressed as a web server would.
let total = 0;
const sizes = [];
for (const name of readdirSync(site).sort()) {
  if (/\.(png|svg)$/.test(name)) {
    continue;
  }
  const compressed = gzipSync(readFileSync(path.join(site, name)), { level: 9 }).length;
  total += compressed;
  sizes.push(`${name} ${(compressed / 1024).toFixed(1)}`);
}
console.log(`size, gzip -9, icons aside: ${(total / 1024).toFixed(1)} KB (${sizes.join(", ")}; target at most 150 KB with the containers' module)`);

#!/usr/bin/env node
// The web edition's picture view on a 24-megapixel photo, in headless Chromium (Debian's), as
// ratios against a bare baseline measured in the same run: a zoom frame (Ctrl + wheel, about
// the pointer: the core's draft, from the nearest level's pixels), the view drawn whole once a
// zoom rests (by `+` and `-`, which draw it whole at once: the area filter in linear light) and
// a pan frame (the wheel on a zoomed picture), each the page's whole handler (the core's view
// drawn and put on the canvas), against a bare canvas drawImage of the same
// region of the decoded photo into a canvas of the view's size; each frame is read back by one
// pixel, so that the canvas's work is done when the clock stops. Targets: at most 1.5 × the bare
// drawImage, and under 16.7 ms at the 95th percentile.
//   scripts/web --build && node bench/web_zoom.mjs [SITE] [--smoke]
import { definePhoto, laptop, launch, mean, openPage, percentile, serve, siteArgument, smoke } from "./web_bench.mjs";

process.env.TINTAVO_WEB_SITE = siteArgument;
const ms = (value) => `${value.toFixed(2)} ms`;

const server = await serve();
const { context, close } = await launch(laptop);
try {
  const { page } = await openPage(context, server.url);
  await page.evaluate(definePhoto);
  const rounds = smoke ? 1 : 6;
  const times = await page.evaluate(async (rounds) => {
    // A photo's stand-in: gradients and many small patches, as a JPEG.
    const width = 6000;
    const height = 4000;
    const blob = await window.benchPhoto();
    const view = document.getElementById("picture");
    const shown = new Promise((resolve) => {
      const observer = new MutationObserver(() => {
        if ((view.getAttribute("aria-label") ?? "").startsWith("Picture: ")) {
          observer.disconnect();
          resolve();
        }
      });
      observer.observe(view, { attributes: true });
    });
    const transfer = new DataTransfer();
    transfer.items.add(new File([blob], "photo.jpg", { type: "image/jpeg" }));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    await shown;
    // The view drawn whole once the picture's rows and reduced levels are in the core.
    while (view.dataset.draft === "true") {
      await new Promise((resolve) => setTimeout(resolve, 5));
    }
    const box = view.getBoundingClientRect();
    const [viewWidth, viewHeight] = [view.width, view.height];
    const readBack = view.getContext("2d");
    const at = { clientX: box.left + box.width * 0.4, clientY: box.top + box.height * 0.45 };
    const wheel = (init) => view.dispatchEvent(new WheelEvent("wheel", { ...at, bubbles: true, cancelable: true, ...init }));
    const timed = (list, action, canvas) => {
      const start = performance.now();
      action();
      canvas.getImageData(0, 0, 1, 1);
      list.push(performance.now() - start);
    };
    // The bare baseline: the decoded photo drawn by the canvas into one of the view's size.
    const bitmap = await createImageBitmap(blob);
    const bare = new OffscreenCanvas(viewWidth, viewHeight).getContext("2d");
    const fitted = Math.min(viewWidth / width, viewHeight / height);
    const region = (scale, dx = 0) => {
      const [w, h] = [viewWidth / scale, viewHeight / scale];
      return [Math.max(0, width * 0.4 - w * 0.4 + dx), Math.max(0, height * 0.45 - h * 0.45), w, h];
    };
    const steps = 12; // 1.25^12 ≈ 14.6: from the fitted view near the 16 × limit and back
    const zoom = [];
    const bareZoom = [];
    const whole = [];
    const bareWhole = [];
    const key = (name) => view.dispatchEvent(new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true }));
    const pan = [];
    const barePan = [];
    for (let round = 0; round < rounds; ++round) {
      for (let step = 0; step < 2 * steps; ++step) {
        const inward = step < steps;
        timed(zoom, () => wheel({ deltaY: inward ? -100 : 100, ctrlKey: true }), readBack);
        const k = inward ? step + 1 : 2 * steps - step - 1;
        timed(bareZoom, () => bare.drawImage(bitmap, ...region(fitted * 1.25 ** k), 0, 0, viewWidth, viewHeight), bare);
      }
      // The same steps by the keys, about the same point, each drawn whole.
      view.dispatchEvent(new PointerEvent("pointermove", { ...at, pointerType: "mouse", bubbles: true }));
      for (let step = 0; step < 2 * steps; ++step) {
        const inward = step < steps;
        timed(whole, () => key(inward ? "+" : "-"), readBack);
        const k = inward ? step + 1 : 2 * steps - step - 1;
        timed(bareWhole, () => bare.drawImage(bitmap, ...region(fitted * 1.25 ** k), 0, 0, viewWidth, viewHeight), bare);
      }
      // Zoomed to about half size (by the keys: the view drawn whole, as a zoom that has
      // rested), the wheel pans by 60 CSS pixels a notch, back and forth.
      for (let step = 0; step < 3; ++step) {
        key("+");
      }
      const scale = fitted * 1.25 ** 3;
      for (let step = 0; step < 2 * steps; ++step) {
        const right = step % 8 < 4;
        timed(pan, () => wheel({ deltaX: right ? 60 : -60 }), readBack);
        timed(barePan, () => bare.drawImage(bitmap, ...region(scale, (step % 4) * 60 / scale), 0, 0, viewWidth, viewHeight), bare);
      }
      document.getElementById("zoom-fit").click();
    }
    bitmap.close();
    return { zoom, bareZoom, whole, bareWhole, pan, barePan, viewWidth, viewHeight, bytes: blob.size };
  }, rounds);
  console.log(`24-megapixel JPEG (${(times.bytes / 1e6).toFixed(1)} MB) in a view of ${times.viewWidth} × ${times.viewHeight} pixels:`);
  for (const [name, mine, theirs] of [
    ["zoom frame (a draft)", times.zoom, times.bareZoom],
    ["zoom step drawn whole", times.whole, times.bareWhole],
    ["pan frame", times.pan, times.barePan],
  ]) {
    console.log(
      `${name}: ${ms(mean(mine))} on average, 95th percentile ${ms(percentile(mine, 95))} (target under 16.7 ms); a bare drawImage of the same region: ${ms(mean(theirs))}, 95th percentile ${ms(percentile(theirs, 95))}: ${(mean(mine) / mean(theirs)).toFixed(2)} × (target at most 1.5 ×; means of ${mine.length})`,
    );
  }
} finally {
  await close();
  await server.stop();
}

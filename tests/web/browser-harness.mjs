// The built site served on a free port of localhost, and Debian's Chromium driven headless
// through playwright-core (no browser of its own is downloaded). TINTAVO_WEB_SITE names the
// site's folder.
import { spawn } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { root } from "./core-harness.mjs";

const require = createRequire(path.join(root, "web/package.json"));
export const { chromium } = require("playwright-core");
export const axeSource = path.join(path.dirname(require.resolve("axe-core")), "axe.min.js");

export function site() {
  const folder = process.env.TINTAVO_WEB_SITE;
  if (!folder) {
    throw new Error("TINTAVO_WEB_SITE is not set");
  }
  return folder;
}

// Serves the site; resolves to { url, stop }. `port` 0 takes a free one; `types` maps a file
// ending (".wasm") to the type the server sends it as instead of its own.
export function serve(port = 0, types = {}) {
  const typeArgs = Object.entries(types).flatMap(([ending, type]) => ["--type", `${ending}=${type}`]);
  const server = spawn(process.execPath, [path.join(root, "web/serve.mjs"), site(), String(port), ...typeArgs], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  return new Promise((resolve, reject) => {
    server.on("error", reject);
    server.stdout.once("data", (data) => {
      const url = String(data).match(/http:\/\/\S+/)?.[0];
      if (!url) {
        reject(new Error(`the server said: ${data}`));
        return;
      }
      const stop = () =>
        new Promise((done) => {
          if (server.exitCode !== null || server.signalCode !== null) {
            done();
            return;
          }
          server.once("exit", () => done());
          server.kill();
        });
      resolve({ url, stop });
    });
  });
}

// A persistent profile in a new empty folder, so that the service worker and its store
// survive a reload; closed and removed by the returned close().
export async function launch(options = {}) {
  const profile = mkdtempSync(path.join(os.tmpdir(), "tintavo-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.TINTAVO_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
    viewport: { width: 1280, height: 900 },
    ...options,
  });
  const close = async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { context, close };
}

// The figure's pixels, RGBA, as the page drew them: the palette's 515 × 515, or the top left
// 515 × 515 pixels of the picture view's canvas (white beyond it) while a picture shows.
export async function figurePixels(page) {
  const data = await page.evaluate(() => {
    const view = document.getElementById("picture");
    const canvas = view && !view.hidden ? view : document.getElementById("figure");
    const crop = new OffscreenCanvas(515, 515).getContext("2d");
    crop.fillStyle = "#ffffff";
    crop.fillRect(0, 0, 515, 515);
    crop.drawImage(canvas, 0, 0);
    const pixels = crop.getImageData(0, 0, 515, 515).data;
    let text = "";
    for (let i = 0; i < pixels.length; i += 0x8000) {
      text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    }
    return btoa(text);
  });
  return new Uint8Array(Buffer.from(data, "base64"));
}

// The first pixel where two RGBA pictures differ, as "x, y", or null.
export function firstDifference(a, b, side = 515) {
  if (a.length !== b.length) {
    return `lengths ${a.length} and ${b.length}`;
  }
  for (let i = 0; i < a.length; ++i) {
    if (a[i] !== b[i]) {
      const pixel = Math.floor(i / 4);
      return `${pixel % side}, ${Math.floor(pixel / side)}`;
    }
  }
  return null;
}

// A picture made by the test: `width` × `height` RGBA pixels from `colour(x, y)` (an array
// [r, g, b, a]), encoded by the page's browser as `type`; returns the file's bytes.
export async function makePicture(page, width, height, colour, type = "image/png") {
  const pixels = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      pixels.set(colour(x, y), (y * width + x) * 4);
    }
  }
  const data = await page.evaluate(
    async ({ width, height, pixels, type }) => {
      const canvas = new OffscreenCanvas(width, height);
      const raw = Uint8ClampedArray.from(atob(pixels), (c) => c.charCodeAt(0));
      canvas.getContext("2d").putImageData(new ImageData(raw, width, height), 0, 0);
      const blob = await canvas.convertToBlob({ type, quality: 0.95 });
      const bytes = new Uint8Array(await blob.arrayBuffer());
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      }
      return btoa(text);
    },
    { width, height, pixels: pixels.toString("base64"), type },
  );
  return Buffer.from(data, "base64");
}

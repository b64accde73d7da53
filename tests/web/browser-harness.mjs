// The built site served on a free port of localhost, and Debian's Chromium driven headless
// through playwright-core (no browser of its own is downloaded). TINTAVO_WEB_SITE names the
// site's folder.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { root } from "./core-harness.mjs";

const require = createRequire(path.join(root, "web/package.json"));
export const { chromium } = require("playwright-core");
export const axeSource = path.join(path.dirname(require.resolve("axe-core")), "axe.min.js");

// The two devices the page is tried on: a laptop's window, and a touch phone's (at three
// device pixels to the CSS pixel).
export const laptop = { viewport: { width: 1366, height: 768 } };
export const phone = { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 };

// A picture of `width` × `height` (at most 4096 each) whose every pixel tells where it is: red
// and green the low bytes of x and y, blue their high bits; decodeCoded([r, g, b]) gives the
// pixel back.
export const codedPicture = (width, height) => ({
  width,
  height,
  colour: (x, y) => [x & 255, y & 255, ((x >> 8) << 4) | (y >> 8), 255],
});
export const decodeCoded = ([r, g, b]) => ({ x: ((b >> 4) << 8) | r, y: ((b & 15) << 8) | g });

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

// A ZIP of the members given ({ name: text }), deflated, made by Python's zipfile.
export function zipped(members) {
  const script = [
    "import io, json, sys, zipfile",
    "out = io.BytesIO()",
    "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as archive:",
    "    for name, text in json.load(sys.stdin).items():",
    "        archive.writestr(name, text)",
    "sys.stdout.buffer.write(out.getvalue())",
  ].join("\n");
  return execFileSync("python3", ["-c", script], { input: JSON.stringify(members), maxBuffer: 1 << 26 });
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

// Opens the page at `url` in `context` and waits until it is ready. `problems` collects the
// page's errors and console errors and, with `ownOrigin`, any request that leaves the page's
// own origin (its own files, blobs and data only); with `picks`, window.picks collects every
// pick the page tells (the "tintavo:picked" events, as the mixing sheet hears them).
export async function openPage(context, url, { ownOrigin = false, picks = false } = {}) {
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(String(error)));
  page.on("console", (message) => message.type() === "error" && problems.push(message.text()));
  if (ownOrigin) {
    page.on("request", (request) => {
      const address = request.url();
      if (!address.startsWith(url) && !/^(blob|data):/.test(address)) {
        problems.push(`a request to ${address}`);
      }
    });
  }
  await page.goto(url);
  await page.waitForSelector("html[data-ready]");
  if (picks) {
    await page.evaluate(() => {
      window.picks = [];
      document.addEventListener("tintavo:picked", (event) => window.picks.push(event.detail));
    });
  }
  return { page, problems };
}

// Waits until `predicate(arg)`, run in the page, is true. Playwright's waitForFunction polls
// through an eval, which the page's Content-Security-Policy forbids; page.evaluate does not.
export async function waitUntil(page, predicate, arg) {
  const deadline = Date.now() + 15000;
  while (!(await page.evaluate(predicate, arg))) {
    assert.ok(Date.now() < deadline, `still not so: ${predicate}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Opens `picture` ({ width, height, colour }) through the page's picture button, as a PNG
// named `name`, and waits until the page shows it.
export async function openPicture(page, picture, name) {
  const bytes = await makePicture(page, picture.width, picture.height, picture.colour);
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open picture" }).click();
  await (await chooser).setFiles({ name, mimeType: "image/png", buffer: bytes });
  await page.getByRole("img", { name: `Picture: ${name}` }).waitFor();
}

// A canvas's backing size, CSS box, the page's device pixel ratio and the canvas's RGBA
// pixels, once the picture view is drawn whole (not a zoom's draft).
export async function canvasOf(page, id = "picture") {
  const deadline = Date.now() + 5000;
  while (await page.evaluate(() => document.getElementById("picture").dataset.draft === "true")) {
    assert.ok(Date.now() < deadline, "the view stays a draft");
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  const shot = await page.evaluate((id) => {
    const canvas = document.getElementById(id);
    const box = canvas.getBoundingClientRect();
    const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < pixels.length; i += 0x8000) {
      text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    }
    const frame = { x: box.x, y: box.y, width: box.width, height: box.height };
    return { width: canvas.width, height: canvas.height, box: frame, data: btoa(text), ratio: devicePixelRatio };
  }, id);
  return { ...shot, data: new Uint8Array(Buffer.from(shot.data, "base64")) };
}

// Drops files on the page as a file manager does: [name, type, bytes] each.
export function dropFiles(page, files) {
  return page.evaluate(
    (files) => {
      const transfer = new DataTransfer();
      for (const [name, type, data] of files) {
        transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name, { type }));
      }
      document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    },
    files.map(([name, type, bytes]) => [name, type, bytes.toString("base64")]),
  );
}

// What axe-core (loaded into the page by page.addScriptTag({ path: axeSource })) finds against
// WCAG 2.1 A and AA, one line for each violation, `state: ` before it when a state is named.
export async function axeViolations(page, state) {
  const result = await page.evaluate(() =>
    window.axe.run(document, { runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] } }),
  );
  const prefix = state === undefined ? "" : `${state}: `;
  return result.violations.map((violation) => `${prefix}${violation.id}: ${violation.nodes.map((node) => node.target).join(" ")}`);
}

// Defines globalThis.startContainerModule(module): a started instance of the compiled
// containers' module (tintavo-containers.wasm), its exports, with stand-ins for the C library's
// calls it imports (an empty environment; every other call answers "bad file descriptor"), as
// the tests and benchmarks read palettes with it outside the page's own worker. Self-contained,
// so that it runs under node (defineContainerModule()) and in the page alike
// (page.evaluate(defineContainerModule)).
export function defineContainerModule() {
  globalThis.startContainerModule = async (module) => {
    let memory;
    const imports = {};
    for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
      if (kind === "function") {
        (imports[from] ??= {})[name] = (...args) => {
          if (name === "environ_sizes_get") {
            new DataView(memory.buffer).setUint32(args[0], 0, true);
            new DataView(memory.buffer).setUint32(args[1], 0, true);
            return 0;
          }
          return name === "environ_get" ? 0 : 8;
        };
      }
    }
    const wasm = (await WebAssembly.instantiate(module, imports)).exports;
    memory = wasm.memory;
    wasm._initialize();
    return wasm;
  };
}

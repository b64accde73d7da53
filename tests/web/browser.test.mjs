// The page in Debian's Chromium, driven as a user drives it: what it draws is held to the
// WebAssembly core (itself held to the native one by parity.test.mjs), what it says is read
// from the page's text.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import { axeSource, figurePixels, firstDifference, launch, makePicture, serve } from "./browser-harness.mjs";
import { loadCore, loadFigure, root } from "./core-harness.mjs";

const core = await loadCore();
const figure = await loadFigure();
const palette = (level) => Uint8Array.from(figure.drawPalette(level));
let server;
let browser;

before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

async function openPage(context = browser.context) {
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(String(error)));
  page.on("console", (message) => message.type() === "error" && problems.push(message.text()));
  // Nothing may go to another origin: the page's own files only.
  page.on("request", (request) => {
    const url = request.url();
    if (!url.startsWith(server.url) && !/^(blob|data):/.test(url)) {
      problems.push(`a request to ${url}`);
    }
  });
  await page.goto(server.url);
  await page.waitForSelector("html[data-ready]");
  return { page, problems };
}

// Waits until `predicate(arg)`, run in the page, is true. Playwright's waitForFunction polls
// through an eval, which the page's Content-Security-Policy forbids; page.evaluate does not.
async function waitUntil(page, predicate, arg) {
  const deadline = Date.now() + 15000;
  while (!(await page.evaluate(predicate, arg))) {
    assert.ok(Date.now() < deadline, `still not so: ${predicate}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// The page's position of the figure's pixel (x, y), at the pixel's centre.
async function pixelPosition(page, x, y) {
  const box = await page.locator("#figure").boundingBox();
  return { x: box.x + ((x + 0.5) * box.width) / 515, y: box.y + ((y + 0.5) * box.height) / 515 };
}

// Points at the figure's pixel (x, y), whose colour `pixels` holds, and checks the colour the
// page then shows; returns that colour and the pointer's position.
async function pointAt(page, pixels, x, y) {
  const i = (y * 515 + x) * 4;
  const [red, green, blue] = pixels.subarray(i, i + 3);
  const at = await pixelPosition(page, x, y);
  await page.mouse.move(at.x, at.y);
  assert.equal(await page.textContent("#hover-text"), `${core.rgbText(red, green, blue)}   ${core.hexText(red, green, blue)}`);
  return { red, green, blue, at };
}

// The recipe lines the page shows, as tintavo-mix prints them but for the heading.
const expectedLines = (red, green, blue, quality) =>
  core
    .recipe(red, green, blue, quality)
    .lines.split("\n")
    .slice(1)
    .map((line) => line.trim())
    .join("\n");

test("the palette at the start and as the level slider moves by keys and by pointer", async () => {
  const { page, problems } = await openPage();
  assert.equal(await page.inputValue("#level"), "140");
  assert.equal(firstDifference(await figurePixels(page), palette(140)), null);

  await page.getByLabel("Palette level").focus();
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  assert.equal(await page.inputValue("#level"), "142");
  assert.equal(firstDifference(await figurePixels(page), palette(142)), null);
  await page.keyboard.press("Home");
  assert.equal(firstDifference(await figurePixels(page), palette(0)), null);

  // Dragged by the pointer from the thumb at 0 to near the slider's right end: every level
  // passed is drawn, and the last one stays.
  const slider = await page.locator("#level").boundingBox();
  await page.mouse.move(slider.x + 4, slider.y + slider.height / 2);
  await page.mouse.down();
  await page.mouse.move(slider.x + slider.width * 0.8, slider.y + slider.height / 2, { steps: 8 });
  await page.mouse.up();
  const level = Number(await page.inputValue("#level"));
  assert.ok(level > 150 && level < 255, `level ${level}`);
  assert.equal(await page.textContent("#level-value"), String(level));
  assert.equal(firstDifference(await figurePixels(page), palette(level)), null);
  assert.deepEqual(problems, []);
  await page.close();
});

test("the palette shows and follows the level slider before the core has arrived", async () => {
  // The core's module is held back; the figure's comes inside the page's script.
  const { context, close } = await launch({ serviceWorkers: "block" });
  let release;
  const held = new Promise((resolve) => (release = resolve));
  await context.route("**/tintavo.wasm", async (route) => {
    await held;
    await route.continue();
  });
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(String(error)));
  await page.goto(server.url);
  await waitUntil(page, () => performance.getEntriesByName("tintavo-first-palette").length > 0);
  assert.equal(firstDifference(await figurePixels(page), palette(140)), null);
  await page.getByLabel("Palette level").focus();
  await page.keyboard.press("ArrowLeft");
  assert.equal(firstDifference(await figurePixels(page), palette(139)), null);
  assert.equal(await page.getAttribute("html", "data-ready"), null);

  // Once the core is there, the colour under the pointer reads as it does at any time.
  release();
  await page.waitForSelector("html[data-ready]");
  await pointAt(page, palette(139), 60, 40);
  assert.deepEqual(problems, []);
  await close();
});

test("hover shows the colour, a click its recipe, and the quality slider changes it", async () => {
  const { page } = await openPage();
  const { red, green, blue, at } = await pointAt(page, palette(140), 60, 40);
  const complement = core.complement(red, green, blue);
  const [cRed, cGreen, cBlue] = [complement >>> 16, (complement >>> 8) & 255, complement & 255];
  assert.deepEqual([cRed, cGreen, cBlue], [255 - red, 255 - green, 255 - blue]);
  assert.equal(await page.textContent("#complement-text"), `complement: ${core.rgbText(cRed, cGreen, cBlue)}   ${core.hexText(cRed, cGreen, cBlue)}`);
  assert.equal(await page.isVisible("#mix-body"), false);

  await page.mouse.click(at.x, at.y);
  assert.equal(await page.getAttribute("#mix", "aria-live"), "polite");
  assert.equal(await page.textContent("#mix-lines"), expectedLines(red, green, blue, 10));
  assert.equal(await page.textContent("#picked-rgb"), core.rgbText(red, green, blue));
  const recipe = core.recipe(red, green, blue, 10);
  assert.equal(await page.locator("#mix-labels li").count(), recipe.labels.filter((label) => label.shown).length);

  await page.getByLabel("Quality").fill("100");
  assert.equal(await page.textContent("#mix-lines"), expectedLines(red, green, blue, 100));
  await page.close();
});

test("keyboard picking: the arrow keys move a visible cursor, Enter picks", async () => {
  const { page } = await openPage();
  await page.getByRole("img", { name: "Palette" }).focus();
  await page.keyboard.press("ArrowUp"); // shows the cursor at the middle
  assert.equal(await page.isVisible("#cursor"), true);
  await page.keyboard.press("Shift+ArrowUp");
  await page.keyboard.press("Shift+ArrowLeft");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("Enter");
  // From the middle (257, 257): 10 up, 11 left.
  const pixels = palette(140);
  const i = (247 * 515 + 246) * 4;
  const [red, green, blue] = pixels.subarray(i, i + 3);
  assert.equal(await page.textContent("#mix-lines"), expectedLines(red, green, blue, 10));
  const box = await page.locator("#figure").boundingBox();
  const mark = await page.locator("#cursor").boundingBox();
  assert.ok(Math.abs(mark.x + mark.width / 2 - (box.x + (246.5 * box.width) / 515)) < 1.5);
  assert.ok(Math.abs(mark.y + mark.height / 2 - (box.y + (247.5 * box.height) / 515)) < 1.5);
  await page.close();
});

// The expected figure for a picture: its pixels (over white) at the top left, white around.
function expectedFigure(width, height, colour) {
  const figure = new Uint8Array(515 * 515 * 4).fill(255);
  for (let y = 0; y < height; ++y) {
    for (let x = 0; x < width; ++x) {
      const [r, g, b, a] = colour(x, y);
      const over = (c) => (a === 255 ? c : 255);
      figure.set([over(r), over(g), over(b), 255], (y * 515 + x) * 4);
    }
  }
  return figure;
}

test("pictures: through the file button, by a drop and pasted, fitted as the desktop fits them", async () => {
  const { page } = await openPage();
  // Smaller than the figure: pixel for pixel, transparent parts over white.
  const small = (x, y) => (x < 5 && y < 5 ? [0, 0, 0, 0] : [(x * 7) % 256, (y * 11) % 256, (x + y) % 256, 255]);
  const smallBytes = await makePicture(page, 120, 70, small);
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open picture" }).click();
  await (await chooser).setFiles({ name: "small.png", mimeType: "image/png", buffer: smallBytes });
  await page.getByRole("img", { name: "Picture" }).waitFor();
  assert.equal(firstDifference(await figurePixels(page), expectedFigure(120, 70, small)), null);
  assert.equal(await page.isDisabled("#level"), true);

  // Larger: scaled down to the fitted size (a solid colour, so the fitted area is exact).
  const largeBytes = await makePicture(page, 1200, 700, () => [200, 40, 90, 255]);
  await page.evaluate(
    ({ data, name }) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], name, { type: "image/png" }));
      document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    },
    { data: largeBytes.toString("base64"), name: "large.png" },
  );
  const fitted = core.fittedSize(1200, 700);
  assert.deepEqual(fitted, { width: 515, height: 300 });
  await waitUntil(page, () => {
    const pixel = document.getElementById("figure").getContext("2d").getImageData(0, 0, 1, 1).data;
    return pixel[0] === 200;
  });
  assert.equal(firstDifference(await figurePixels(page), expectedFigure(fitted.width, fitted.height, () => [200, 40, 90, 255])), null);

  // Back to the palette.
  await page.getByRole("button", { name: "Back to the palette" }).click();
  await page.getByRole("img", { name: "Palette" }).waitFor();
  assert.equal(firstDifference(await figurePixels(page), palette(140)), null);

  // Pasted, as a picture copied in another program arrives.
  await page.evaluate(
    ({ data }) => {
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], "image.png", { type: "image/png" }));
      document.dispatchEvent(new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true }));
    },
    { data: smallBytes.toString("base64") },
  );
  await page.getByRole("img", { name: "Picture" }).waitFor();
  assert.equal(firstDifference(await figurePixels(page), expectedFigure(120, 70, small)), null);
  await page.close();
});

test("a file that is not a picture, or one cut short, gets a message naming it and the figure stays", async () => {
  const { page } = await openPage();
  const before = await figurePixels(page);
  const good = await makePicture(page, 300, 200, (x, y) => [x % 256, y % 256, 128, 255]);
  for (const [name, bytes] of [
    ["notes.png", Buffer.from("these are not the bytes of a picture\n")],
    ["cut.png", good.subarray(0, Math.floor(good.length / 2))],
  ]) {
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Open picture" }).click();
    await (await chooser).setFiles({ name, mimeType: "image/png", buffer: bytes });
    await waitUntil(page, (wanted) => document.getElementById("message").textContent.includes(wanted), name);
    assert.match(await page.textContent("#message"), /not a picture this browser can read, or it is damaged or cut short/);
    assert.equal(firstDifference(await figurePixels(page), before), null);
    assert.equal(await page.getAttribute("#figure", "aria-label"), "Palette");
  }
  await page.close();
});

test("a palette file gives a table of its colours with their recipes, and its bad lines", async () => {
  const { page, problems } = await openPage();
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open palette file" }).click();
  const sunset = readFileSync(path.join(root, "tests/data/sunset.gpl"));
  const withBadLine = Buffer.concat([sunset, Buffer.from("12 34\n")]);
  await (await chooser).setFiles({ name: "sunset.gpl", mimeType: "text/plain", buffer: withBadLine });
  await page.locator("#table tbody tr").first().waitFor();
  const entries = core.readPalette(withBadLine);
  const colours = entries.filter((entry) => entry.kind === "color");
  assert.equal(await page.locator("#table tbody tr").count(), colours.length);
  const second = page.locator("#table tbody tr").nth(1);
  assert.equal(await second.locator("td").nth(1).textContent(), "Storm grey");
  assert.equal(await second.locator("td").nth(2).textContent(), "#808080");
  assert.equal(await second.locator("td pre").textContent(), expectedLines(128, 128, 128, 10));
  const bad = entries.find((entry) => entry.kind === "error");
  assert.equal(await page.textContent("#table-errors li"), `${bad.line}: ${bad.message}`);
  await page.getByLabel("Quality").fill("100");
  assert.equal(await second.locator("td pre").textContent(), expectedLines(128, 128, 128, 100));

  // The downloads hold every colour at the chosen quality, as tintavo-mix writes them (the
  // core's forms are held to tintavo-mix's output by parity.test.mjs).
  for (const [button, name, expected] of [
    ["Download CSV", "sunset.csv", core.csv(colours, 100)],
    ["Download JSON Lines", "sunset.jsonl", core.jsonLines(colours, 100)],
  ]) {
    const downloading = page.waitForEvent("download");
    await page.getByRole("button", { name: button }).click();
    const download = await downloading;
    assert.equal(download.suggestedFilename(), name);
    assert.equal(readFileSync(await download.path(), "utf8"), expected);
  }

  // A file that is no palette at all gets one line naming it, and the table shown stays.
  const another = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open palette file" }).click();
  await (await another).setFiles({ name: "notes.json", mimeType: "text/plain", buffer: Buffer.from('{"colours": []}\n') });
  await waitUntil(page, () => document.getElementById("message").textContent.includes("notes.json"));
  assert.match(await page.textContent("#message"), /^notes\.json: not a palette file \(it looks like .+\)$/);
  assert.equal(await page.locator("#table tbody tr").count(), colours.length);
  assert.equal(await page.textContent("#table-title"), "sunset.gpl");

  // A large file makes the core's memory grow; the palette, shown from the figure module's
  // memory, still reads right under the pointer and on screen.
  const large = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open palette file" }).click();
  const lines = Array.from({ length: 20000 }, (_, i) => `${i % 256} ${(i >> 8) % 256} 7 colour ${i}`);
  await (await large).setFiles({ name: "large.gpl", mimeType: "text/plain", buffer: Buffer.from(`GIMP Palette\n${lines.join("\n")}\n`) });
  await waitUntil(page, () => document.getElementById("table-title").textContent === "large.gpl");
  const pixels = palette(140);
  await pointAt(page, pixels, 60, 40);
  assert.equal(firstDifference(await figurePixels(page), pixels), null);
  assert.deepEqual(problems, []);
  await page.close();
});

test("installable, and the page opens again with the server gone, from what the service worker kept", async () => {
  const own = await serve();
  const { context, close } = await launch();
  try {
    const page = await context.newPage();
    await page.goto(own.url);
    await page.waitForSelector("html[data-ready]");
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
      }
    });
    // Installable as an app: Chromium finds the manifest sound and nothing missing.
    const devtools = await context.newCDPSession(page);
    assert.deepEqual((await devtools.send("Page.getAppManifest")).errors, []);
    assert.deepEqual((await devtools.send("Page.getInstallabilityErrors")).installabilityErrors, []);
    await own.stop();
    await page.reload();
    await page.waitForSelector("html[data-ready]");
    assert.equal(firstDifference(await figurePixels(page), palette(140)), null);
  } finally {
    await close();
    await own.stop();
  }
});

test("a phone: no sideways scrolling, and a tap picks", async () => {
  const { context, close } = await launch({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  try {
    const { page } = await openPage(context);
    const widths = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
    assert.ok(widths[0] <= widths[1], `the page is ${widths[0]} wide in ${widths[1]}`);
    const at = await pixelPosition(page, 100, 30);
    await page.touchscreen.tap(at.x, at.y);
    const i = (30 * 515 + 100) * 4;
    const [red, green, blue] = palette(140).subarray(i, i + 3);
    await page.locator("#mix-body").waitFor();
    assert.equal(await page.textContent("#mix-lines"), expectedLines(red, green, blue, 10));
  } finally {
    await close();
  }
});

test("no WCAG 2.1 A or AA violation that axe-core finds, in each state", async () => {
  const { context, close } = await launch({ bypassCSP: true });
  try {
    const { page } = await openPage(context);
    await page.addScriptTag({ path: axeSource });
    const check = async (state) => {
      const result = await page.evaluate(() =>
        window.axe.run(document, { runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] } }),
      );
      const found = result.violations.map((violation) => `${state}: ${violation.id}: ${violation.nodes.map((node) => node.target).join(" ")}`);
      assert.deepEqual(found, []);
    };
    await check("the palette");
    const at = await pixelPosition(page, 60, 40);
    await page.mouse.click(at.x, at.y);
    await check("a colour picked");
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Open palette file" }).click();
    await (await chooser).setFiles(path.join(root, "tests/data/sunset.gpl"));
    await page.locator("#table tbody tr").first().waitFor();
    await check("a palette file");
    const bytes = await makePicture(page, 40, 40, () => [10, 200, 30, 255]);
    const pictureChooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Open picture" }).click();
    await (await pictureChooser).setFiles({ name: "green.png", mimeType: "image/png", buffer: bytes });
    await page.getByRole("img", { name: "Picture" }).waitFor();
    await check("a picture");
  } finally {
    await close();
  }
});

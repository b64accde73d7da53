// The page in Debian's Chromium, driven as a user drives it: what it draws is held to the
// WebAssembly core (itself held to the native one by parity.test.mjs), what it says is read
// from the page's text.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  axeSource,
  axeViolations,
  dropFiles,
  figurePixels,
  firstDifference,
  launch,
  makePicture,
  openPage as openSitePage,
  serve,
  waitUntil,
} from "./browser-harness.mjs";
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

// Nothing may go to another origin: the page's own files only.
const openPage = (context = browser.context) => openSitePage(context, server.url, { ownOrigin: true });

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

// The mix the page shows: a line for each part, as tintavo-mix prints it.
const mixText = async (page) => (await page.locator("#mix-labels li").allTextContents()).map((line) => `${line}\n`).join("");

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
  assert.equal(await page.locator(".hint").innerText(), "Point at a colour to see it; click it (or move with the arrow keys and press Enter) for its mix.");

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
  assert.equal(await mixText(page), expectedLines(red, green, blue, 10));
  assert.equal(await page.textContent("#picked-rgb"), core.rgbText(red, green, blue));
  // Each part once, on screen and to a screen reader: its title in no other line.
  const shown = core.recipe(red, green, blue, 10).labels.filter((label) => label.shown);
  assert.equal(shown.length, 4);
  for (const text of [await page.locator("#mix").innerText(), await page.locator("#mix").ariaSnapshot()]) {
    for (const label of shown) {
      assert.equal(text.split(label.title).length - 1, 1, `${label.title} in ${text}`);
    }
  }

  await page.getByLabel("Quality").fill("100");
  assert.equal(await mixText(page), expectedLines(red, green, blue, 100));
  await page.close();
});

test("the help says what the level, the quality, the complement and the parts are; the sliders are described by it, and a link leads to it", async () => {
  const { page } = await openPage();
  const devtools = await page.context().newCDPSession(page);
  const { nodes } = await devtools.send("Accessibility.getFullAXTree");
  const description = (name) => nodes.find((node) => node.role?.value === "slider" && node.name?.value === name)?.description?.value;
  assert.equal(description("Palette level"), "The palette shows every colour whose strongest channel (red, green or blue) is at the palette level, 0 to 255");
  assert.equal(description("Quality"), "Quality is the number of parts the shares are scaled to, 10 to 100: more parts, finer steps between recipes.");
  await page.getByRole("link", { name: "What the level, the quality, the complement and the parts mean" }).click();
  const heading = await page.getByRole("heading", { name: "Help" }).boundingBox();
  assert.ok(heading.y >= 0 && heading.y + heading.height <= page.viewportSize().height, `the help's heading at ${heading.y}`);
  const help = await page.locator("#help").innerText();
  for (const words of ["rounded to whole parts", "a third of its parts", "need not add up to the quality", "The complement", "255 less its red, green and blue"]) {
    assert.ok(help.includes(words), words);
  }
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
  assert.equal(await mixText(page), expectedLines(red, green, blue, 10));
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
    const pixel = document.getElementById("picture").getContext("2d").getImageData(0, 0, 1, 1).data;
    return pixel[0] === 200;
  });
  assert.equal(firstDifference(await figurePixels(page), expectedFigure(...(await page.evaluate(() => { const c = document.getElementById("picture"); const s = Math.min(c.width / 1200, c.height / 700); return [1200, 700].map((side) => Math.min(515, Math.ceil(side * s - 0.5))); })), () => [200, 40, 90, 255])), null);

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

test("a file that is not a picture, one cut short or in a format the browser cannot decode gets a message naming it, and the figure stays", async () => {
  const { page } = await openPage();
  const before = await figurePixels(page);
  const good = await makePicture(page, 300, 200, (x, y) => [x % 256, y % 256, 128, 255]);
  const unreadable = "this file is not a picture this browser can read, or it is damaged or cut short.";
  const exported = (format) => `this picture is in the ${format} format, which this browser cannot read. Export it as JPEG (or PNG) and open that.`;
  // The start of each format's file, told by the core as the desktop tells it.
  const heic = Buffer.concat([Buffer.from([0, 0, 0, 24]), Buffer.from("ftypheic"), Buffer.alloc(4), Buffer.from("mif1heic"), Buffer.alloc(200)]);
  for (const [name, type, bytes, reason] of [
    ["notes.png", "image/png", Buffer.from("these are not the bytes of a picture\n"), unreadable],
    ["cut.png", "image/png", good.subarray(0, Math.floor(good.length / 2)), unreadable],
    ["IMG_0042.HEIC", "image/heic", heic, exported("HEIF (HEIC)")],
    ["scan.tif", "image/tiff", Buffer.concat([Buffer.from("II*\0"), Buffer.alloc(200)]), exported("TIFF")],
    ["art.jxl", "image/jxl", Buffer.concat([Buffer.from([0xff, 0x0a]), Buffer.alloc(200)]), exported("JPEG XL")],
  ]) {
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Open picture" }).click();
    await (await chooser).setFiles({ name, mimeType: type, buffer: bytes });
    await waitUntil(page, (wanted) => document.getElementById("message").textContent.includes(wanted), name);
    assert.equal(await page.textContent("#message"), `${name}: ${reason}`);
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
  await waitUntil(page, (lines) => document.querySelectorAll("#table tbody tr")[1].querySelector("pre").textContent === lines, expectedLines(128, 128, 128, 100));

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
  // (The table opened is brought into sight: the palette is scrolled back to.)
  await page.locator("#figure").scrollIntoViewIfNeeded();
  await pointAt(page, pixels, 60, 40);
  assert.equal(firstDifference(await figurePixels(page), pixels), null);
  assert.deepEqual(problems, []);
  await page.close();
});

test("many files dropped at once: the palette files read in turn, the first picture shown, the rest named in one message", async () => {
  const { page, problems } = await openPage();
  const colours = (bytes) => core.readPalette(bytes).filter((entry) => entry.kind === "color").length;
  const sunset = readFileSync(path.join(root, "tests/data/sunset.gpl"));
  const small = Buffer.from("GIMP Palette\n10 20 30 ink\n200 100 50 rust\n");
  const first = (x, y) => [x % 256, 100, y % 256, 255];
  const pictures = await Promise.all([first, () => [0, 0, 0, 255], () => [9, 9, 9, 255], () => [1, 2, 3, 255]].map((colour) => makePicture(page, 64, 48, colour)));
  await dropFiles(page, [
    ["sunset.gpl", "", sunset],
    ["first.png", "image/png", pictures[0]],
    ["notes.json", "text/plain", Buffer.from('{"colours": []}\n')],
    ["second.png", "image/png", pictures[1]],
    ["small.gpl", "", small],
    ["third.png", "image/png", pictures[2]],
    ["fourth.png", "image/png", pictures[3]],
    ["fifth.png", "image/png", pictures[1]],
  ]);
  await page.getByRole("img", { name: "Picture" }).waitFor();
  await waitUntil(page, () => document.getElementById("message").textContent !== "");
  assert.equal(
    await page.textContent("#message"),
    "notes.json: not a palette file (it looks like JSON) 2 palette files were read one after another; the table shows the last, small.gpl. " +
      "Tintavo shows one picture at a time: second.png, third.png, fourth.png and 1 more were not opened.",
  );
  assert.equal(await page.textContent("#table-title"), "small.gpl");
  assert.equal(await page.locator("#table tbody tr").count(), colours(small));
  assert.equal(firstDifference(await figurePixels(page), expectedFigure(64, 48, first)), null);
  assert.ok(colours(sunset) !== colours(small));

  // Pictures alone: the first is shown, the others named.
  for (const [dropped, message] of [
    [["second.png", "first.png"], "Tintavo shows one picture at a time: first.png was not opened."],
    [["second.png", "first.png", "third.png", "fourth.png"], "Tintavo shows one picture at a time: first.png, third.png and fourth.png were not opened."],
  ]) {
    const bytes = { "first.png": pictures[0], "second.png": pictures[1], "third.png": pictures[2], "fourth.png": pictures[3] };
    await page.evaluate(() => (document.getElementById("message").textContent = ""));
    await dropFiles(page, dropped.map((name) => [name, "image/png", bytes[name]]));
    await waitUntil(page, () => document.getElementById("message").textContent !== "");
    assert.equal(await page.textContent("#message"), message);
    assert.equal(firstDifference(await figurePixels(page), expectedFigure(64, 48, () => [0, 0, 0, 255])), null);
  }
  assert.deepEqual(problems, []);
  await page.close();
});

// Waits until the service worker controls the page: the site is kept for offline use.
async function untilKept(page) {
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
    }
  });
}

// The manifest's PNG icons and the page's apple-touch-icon as the page loads them: each one's
// declared and decoded sizes, whether it is opaque, and how many of its pixels outside the
// central circle of radius 0.4 of its side (what a launcher's mask always keeps) differ from its
// corner's.
function appIcons(page) {
  return page.evaluate(async () => {
    const manifest = await (await fetch(document.querySelector("link[rel=manifest]").href)).json();
    const touch = document.querySelector("link[rel=apple-touch-icon]");
    const icons = [
      ...manifest.icons.filter((icon) => icon.type === "image/png"),
      { src: touch.getAttribute("href"), sizes: touch.getAttribute("sizes"), purpose: "apple-touch-icon" },
    ];
    return Promise.all(
      icons.map(async ({ src, sizes, purpose = "any" }) => {
        const image = new Image();
        image.src = src;
        await image.decode();
        const [width, height] = [image.naturalWidth, image.naturalHeight];
        const context = new OffscreenCanvas(width, height).getContext("2d");
        context.drawImage(image, 0, 0);
        const data = context.getImageData(0, 0, width, height).data;
        let opaque = true;
        let outside = 0;
        for (let y = 0; y < height; ++y) {
          for (let x = 0; x < width; ++x) {
            const i = 4 * (y * width + x);
            opaque &&= data[i + 3] === 255;
            const far = Math.hypot(x + 0.5 - width / 2, y + 0.5 - height / 2) > 0.4 * width;
            if (far && [0, 1, 2, 3].some((c) => data[i + c] !== data[c])) {
              outside += 1;
            }
          }
        }
        return { src, sizes, purpose, decoded: `${width}x${height}`, opaque, outside };
      }),
    );
  });
}

for (const [host, types] of [
  ["a host that sends the module as application/wasm", {}],
  ["a host that sends it as application/octet-stream", { ".wasm": "application/octet-stream" }],
]) {
  test(`installable from ${host}, and the page opens again with the server gone, from what the service worker kept`, async () => {
    const own = await serve(0, types);
    const { context, close } = await launch();
    try {
      const page = await context.newPage();
      const problems = [];
      page.on("pageerror", (error) => problems.push(String(error)));
      page.on("console", (message) => message.type() === "error" && problems.push(message.text()));
      await page.goto(own.url);
      await page.waitForSelector("html[data-ready]");
      assert.equal(await page.textContent("#message"), "");
      await untilKept(page);
      // Installable as an app: Chromium finds the manifest sound and nothing missing.
      const devtools = await context.newCDPSession(page);
      assert.deepEqual((await devtools.send("Page.getAppManifest")).errors, []);
      assert.deepEqual((await devtools.send("Page.getInstallabilityErrors")).installabilityErrors, []);
      // Icons for launchers and home screens, of the sizes they say: the maskable one and the
      // home screen's opaque, the drawing inside the circle a mask keeps.
      const icons = await appIcons(page);
      for (const icon of icons) {
        assert.equal(icon.decoded, icon.sizes, icon.src);
      }
      assert.deepEqual(
        icons.map(({ sizes, purpose }) => `${sizes} ${purpose}`),
        ["48x48 any", "192x192 any", "512x512 any", "512x512 maskable", "180x180 apple-touch-icon"],
      );
      for (const icon of icons.filter(({ purpose }) => purpose !== "any")) {
        assert.deepEqual([icon.opaque, icon.outside], [true, 0], icon.src);
      }
      await own.stop();
      await page.reload();
      await page.waitForSelector("html[data-ready]");
      assert.equal(firstDifference(await figurePixels(page), palette(140)), null);
      // The worker's script and the module came from the store too: the recipe from the paints
      // is worked out.
      const colour = await pickPixel(page, 60, 40);
      await expectRecipe(page, core.defaultChoiceText(), 10, colour);
      assert.deepEqual(problems, []);
    } finally {
      await close();
      await own.stop();
    }
  });
}

test("a photo shared to the installed app: the service worker answers the share's POST with the page, which opens it, offline", async () => {
  const own = await serve();
  const { context, close } = await launch();
  try {
    const page = await context.newPage();
    await page.goto(own.url);
    await page.waitForSelector("html[data-ready]");
    await untilKept(page);
    const gradient = (x, y) => [(x * 5) % 256, (y * 3) % 256, 90, 255];
    const bytes = await makePicture(page, 90, 60, gradient, "image/png");
    await page.close();
    await own.stop();

    // The share arrives as the phone's gallery sends it: a navigation that posts the photo as
    // multipart form data to the manifest's share_target.
    const manifest = JSON.parse(readFileSync(path.join(root, "web/manifest.webmanifest"), "utf8"));
    const target = manifest.share_target;
    assert.deepEqual([target.method, target.enctype], ["POST", "multipart/form-data"]);
    const sharer = await context.newPage();
    await sharer.setContent("<!doctype html><title>Gallery</title>");
    await sharer.evaluate(
      ({ action, field, data }) => {
        const form = document.createElement("form");
        form.method = "post";
        form.enctype = "multipart/form-data";
        form.action = action;
        const input = document.createElement("input");
        input.type = "file";
        input.name = field;
        const transfer = new DataTransfer();
        transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], "PXL_0001.png", { type: "image/png" }));
        input.files = transfer.files;
        form.append(input);
        document.body.append(form);
        form.submit();
      },
      { action: new URL(target.action, own.url).href, field: target.params.files[0].name, data: bytes.toString("base64") },
    );
    await sharer.waitForSelector("html[data-ready]");
    await sharer.getByRole("img", { name: "Picture" }).waitFor();
    assert.equal(firstDifference(await figurePixels(sharer), expectedFigure(90, 60, gradient)), null);
    // The page's address no longer asks for the share: a reload shows the palette.
    assert.equal(new URL(sharer.url()).search, "");
    await sharer.reload();
    await sharer.waitForSelector("html[data-ready]");
    assert.equal(await sharer.getAttribute("#figure", "aria-label"), "Palette");
  } finally {
    await close();
    await own.stop();
  }
});

test("files opened with the installed app arrive through launchQueue and open", async () => {
  const { context, close } = await launch();
  try {
    const scratch = await context.newPage();
    await scratch.goto(server.url);
    const solid = () => [30, 160, 220, 255];
    const picture = await makePicture(scratch, 50, 40, solid);
    await scratch.close();
    const sunset = readFileSync(path.join(root, "tests/data/sunset.gpl"));
    // The browser's launchQueue, as it hands an app the files it was opened with.
    await context.addInitScript((files) => {
      const handles = files.map(({ name, type, data }) => ({
        kind: "file",
        name,
        getFile: async () => new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], name, { type }),
      }));
      Object.defineProperty(window, "launchQueue", { value: { setConsumer: (consumer) => setTimeout(() => consumer({ files: handles })) } });
    }, [
      { name: "sky.png", type: "image/png", data: picture.toString("base64") },
      { name: "sunset.gpl", type: "", data: sunset.toString("base64") },
    ]);
    const { page } = await openPage(context);
    await page.getByRole("img", { name: "Picture" }).waitFor();
    assert.equal(firstDifference(await figurePixels(page), expectedFigure(50, 40, solid)), null);
    await waitUntil(page, () => document.getElementById("table-title").textContent === "sunset.gpl");
    assert.equal(await page.locator("#table tbody tr").count(), core.readPalette(sunset).filter((entry) => entry.kind === "color").length);
  } finally {
    await close();
  }
});

test("a phone: no sideways scrolling, and a tap picks", async () => {
  const { context, close } = await launch({ viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
  try {
    const { page } = await openPage(context);
    const widths = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
    assert.ok(widths[0] <= widths[1], `the page is ${widths[0]} wide in ${widths[1]}`);
    assert.equal(await page.locator(".hint").innerText(), "Tap a colour to see it and its mix.");
    const at = await pixelPosition(page, 100, 30);
    await page.touchscreen.tap(at.x, at.y);
    const i = (30 * 515 + 100) * 4;
    const [red, green, blue] = palette(140).subarray(i, i + 3);
    await page.locator("#mix-body").waitFor();
    assert.equal(await mixText(page), expectedLines(red, green, blue, 10));
  } finally {
    await close();
  }
});

test("no WCAG 2.1 A or AA violation that axe-core finds, in each state", async () => {
  const { context, close } = await launch({ bypassCSP: true });
  try {
    const { page } = await openPage(context);
    await page.addScriptTag({ path: axeSource });
    const check = async (state) => assert.deepEqual(await axeViolations(page, state), []);
    await check("the palette");
    const at = await pixelPosition(page, 60, 40);
    await page.mouse.click(at.x, at.y);
    await waitUntil(page, () => document.getElementById("paint-mix-lines").textContent !== "");
    await check("a colour picked, with its recipe from the paints");
    await page.locator("#own-tube summary").click();
    await page.getByLabel("Hatch the colours my paints cannot mix").check();
    await page.locator("#reach-overlay:not([hidden])").waitFor();
    await check("the form for a tube of one's own, and the hatching");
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

// The Paints panel. Each test has a browser profile of its own: the choice is kept in it.

const acrylicNames = core.paintSets().find((set) => set.name === "acrylics").tubes.map((tube) => tube.name);
const rgbOf = (hex) => `rgb(${parseInt(hex.slice(1, 3), 16)}, ${parseInt(hex.slice(3, 5), 16)}, ${parseInt(hex.slice(5, 7), 16)})`;

// The recipe the core gives for a colour from a choice's text at a quality.
function coreRecipe(text, quality, [red, green, blue]) {
  assert.ok(!("problem" in core.readChoice(text)));
  core.chooseFinder(quality);
  return core.choiceRecipe(red, green, blue);
}

// The recipe the panel shows: its text, and each recipe's tubes (parts, name, swatch colour)
// and predicted swatch.
function shownRecipe(page) {
  return page.evaluate(() => ({
    lines: document.getElementById("paint-mix-lines").textContent,
    recipes: [...document.querySelectorAll("#paint-recipes .paint-recipe")].map((block) => ({
      tubes: [...block.querySelectorAll("li")].map((item) => [
        Number(item.querySelector(".parts").textContent),
        item.lastChild.textContent,
        getComputedStyle(item.querySelector(".swatch")).backgroundColor,
      ]),
      predicted: getComputedStyle(block.querySelectorAll(".compare .swatch")[1]).backgroundColor,
    })),
  }));
}

// Waits until the panel shows the core's recipe for the colour, then holds every part of it
// to the core's.
async function expectRecipe(page, text, quality, colour) {
  const recipe = coreRecipe(text, quality, colour);
  await waitUntil(page, (lines) => document.getElementById("paint-mix-lines").textContent === lines, recipe.lines);
  const paints = core.chosenPaints(1, 4);
  const answers = [recipe, ...recipe.alternatives];
  assert.deepEqual((await shownRecipe(page)).recipes, answers.map((answer, i) => ({
    tubes: answer.tubes.map((tube, k) => [tube.parts, tube.name, rgbOf(paints.tubes[recipe.tube_indices[i][k]].masstone)]),
    predicted: rgbOf(answer.predicted),
  })));
  return recipe;
}

const storedChoice = (page) => page.evaluate(() => localStorage.getItem("tintavo-paints"));

// Picks the palette's pixel (x, y) by a click or a tap; returns its colour.
async function pickPixel(page, x, y, tap = false) {
  await page.locator("#figure").scrollIntoViewIfNeeded();
  const at = await pixelPosition(page, x, y);
  await (tap ? page.touchscreen.tap(at.x, at.y) : page.mouse.click(at.x, at.y));
  const i = (y * 515 + x) * 4;
  return [...palette(140).subarray(i, i + 3)];
}

for (const [device, options] of [
  ["a laptop", { viewport: { width: 1366, height: 768 } }],
  ["a phone", { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 3 }],
]) {
  test(`the Paints panel on ${device}: the tubes ticked, a colour picked, its recipe as the core's, kept over a reload`, async () => {
    const { context, close } = await launch(options);
    try {
      const { page, problems } = await openPage(context);
      assert.equal(await page.inputValue("#paint-set"), "acrylics");
      assert.equal(await page.textContent("#paint-set-credit"), "Paint measurements from miciwan's PaintMixing, CC BY 4.0");
      assert.equal(await page.textContent("#paint-set-licence"), "Licence: CC BY 4.0");
      // Every tube with its masstone and its tint with white as the core predicts them.
      core.readChoice(core.defaultChoiceText());
      const swatches = await page.$$eval("#tubes li", (items) => items.map((item) => [...item.querySelectorAll(".swatch")].map((swatch) => getComputedStyle(swatch).backgroundColor)));
      assert.deepEqual(swatches, core.chosenPaints(1, 4).tubes.map((tube) => [rgbOf(tube.masstone), rgbOf(tube.tint)]));

      const kept = ["white", "yellow oxide", "red oxide", "blue green shade", "black"];
      for (const name of acrylicNames.filter((tube) => !kept.includes(tube))) {
        await page.getByLabel(name, { exact: true }).uncheck();
      }
      const text = core.choiceText({ set: "acrylics", most: 3, tubes: kept, own: [] });
      assert.equal(await storedChoice(page), text);

      const colour = await pickPixel(page, 100, 30, device === "a phone");
      const recipe = await expectRecipe(page, text, 10, colour);
      assert.ok(recipe.tubes.every((tube) => kept.includes(tube.name)));

      // The quality slider, the most tubes and another tube change it at once.
      await page.getByLabel("Quality").fill("40");
      await expectRecipe(page, text, 40, colour);
      await page.getByLabel("Tubes a recipe").selectOption("2");
      const two = core.choiceText({ set: "acrylics", most: 2, tubes: kept, own: [] });
      await expectRecipe(page, two, 40, colour);
      await page.getByLabel("violet", { exact: true }).check();
      const withViolet = core.choiceText({ set: "acrylics", most: 2, tubes: acrylicNames.filter((tube) => [...kept, "violet"].includes(tube)), own: [] });
      await expectRecipe(page, withViolet, 40, colour);
      assert.equal(await storedChoice(page), withViolet);

      // The choice comes back after a reload, and mixes the same.
      await page.reload();
      await page.waitForSelector("html[data-ready]");
      assert.deepEqual(
        await page.$$eval("#tubes input", (boxes) => boxes.map((box) => box.checked)),
        acrylicNames.map((tube) => [...kept, "violet"].includes(tube)),
      );
      assert.equal(await page.inputValue("#max-tubes"), "2");
      await pickPixel(page, 100, 30, device === "a phone");
      await expectRecipe(page, withViolet, 10, colour);
      assert.equal(await page.textContent("#paints-message"), "");
      const widths = await page.evaluate(() => [document.documentElement.scrollWidth, document.documentElement.clientWidth]);
      assert.ok(widths[0] <= widths[1], `the page is ${widths[0]} wide in ${widths[1]}`);
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
}

test("a damaged or foreign stored choice gets one message and stays until the choice changes", async () => {
  const { context, close } = await launch();
  try {
    const { page } = await openPage(context);
    for (const [stored, problem] of [
      ["Tintavo paints 1\nset acrylics\nmost 9\n", "It is damaged: line 3 has a number of tubes that is not 1 to 4."],
      ["[General]\ngeometry=1\n", "It is not a choice of paints."],
    ]) {
      await page.evaluate((text) => localStorage.setItem("tintavo-paints", text), stored);
      await page.reload();
      await page.waitForSelector("html[data-ready]");
      assert.equal(
        await page.textContent("#paints-message"),
        `Your saved choice of paints could not be read: ${problem} It stays saved until you change the choice; until then every tube of the acrylics is used.`,
      );
      assert.equal(await page.getAttribute("#paints-message", "role"), "status");
      assert.deepEqual(new Set(await page.$$eval("#tubes input", (boxes) => boxes.map((box) => box.checked))), new Set([true]));
      const colour = await pickPixel(page, 60, 40);
      await expectRecipe(page, core.defaultChoiceText(), 10, colour);
      assert.equal(await storedChoice(page), stored);
    }
    await page.getByLabel("magenta", { exact: true }).uncheck();
    const text = core.choiceText({ set: "acrylics", most: 3, tubes: acrylicNames.filter((tube) => tube !== "magenta"), own: [] });
    assert.equal(await storedChoice(page), text);
    assert.equal(await page.textContent("#paints-message"), "");
  } finally {
    await close();
  }
});

test("a tube of one's own from a typed hex code and the picked colour, kept with the choice", async () => {
  const { context, close } = await launch();
  try {
    const { page } = await openPage(context);
    await page.getByLabel("Set", { exact: true }).selectOption("historical-oils");
    assert.equal(await page.textContent("#paint-set-title"), "Nineteenth-century oil paints, reconstructed by the Revigo project");
    assert.match(await page.textContent("#paint-set-credit"), /^Revigo project: .*doi:10\.1186\/s40494-018-0181-6$/);
    assert.equal(await page.textContent("#paint-set-licence"), "Licence: CC0 1.0");
    await page.locator("#own-tube summary").click();
    await page.getByLabel("Name", { exact: true }).fill("my sienna");
    await page.getByLabel("The paint alone", { exact: true }).fill("#zz0000");
    await page.getByRole("button", { name: "Add the tube" }).click();
    assert.match(await page.textContent("#paints-message"), /^Give both colours as hex codes/);

    await page.getByLabel("The paint alone", { exact: true }).fill("#A0522D");
    const tint = await pickPixel(page, 200, 150);
    await page.getByRole("button", { name: "Use the picked colour for the tint" }).click();
    assert.equal(await page.inputValue("#own-tint"), core.hexText(...tint));
    await page.getByRole("spinbutton", { name: "The tint's parts of white" }).fill("7");
    await page.getByRole("button", { name: "Add the tube" }).click();
    const own = { name: "my sienna", masstone: 0xa0522d, tint: (tint[0] << 16) | (tint[1] << 8) | tint[2], tintParts: 1, whiteParts: 7 };
    const text = core.choiceText({ set: "historical-oils", most: 3, tubes: [], own: [own] });
    assert.equal(await storedChoice(page), text);
    assert.equal(await page.textContent("#paints-message"), "");
    core.readChoice(text);
    const estimated = core.chosenPaints(1, 4).tubes.at(-1);
    assert.equal(estimated.estimated, true);
    assert.equal(await page.textContent("#own-tubes li span:not(.swatch)"), "my sienna, estimated from two colours");
    assert.deepEqual(
      await page.$$eval("#own-tubes .swatch", (items) => items.map((swatch) => getComputedStyle(swatch).backgroundColor)),
      [rgbOf(estimated.masstone), rgbOf(estimated.tint)],
    );
    // The recipe of the masstone's own colour from the oils and the tube.
    await page.getByLabel("Tubes a recipe").selectOption("1");
    const withOne = core.choiceText({ set: "historical-oils", most: 1, tubes: [], own: [own] });
    const colour = await pickPixel(page, 60, 40);
    await expectRecipe(page, withOne, 10, colour);

    await page.reload();
    await page.waitForSelector("html[data-ready]");
    assert.equal(await page.inputValue("#paint-set"), "historical-oils");
    assert.equal(await page.textContent("#own-tubes li span:not(.swatch)"), "my sienna, estimated from two colours");
    await page.getByRole("button", { name: "Remove my sienna" }).click();
    assert.equal(await page.locator("#own-tubes li").count(), 0);
    assert.equal(await storedChoice(page), core.choiceText({ set: "historical-oils", most: 1, tubes: [], own: [] }));
  } finally {
    await close();
  }
});

// The overlay's pixels against the core's marks of what the figure shows: hatched (not
// transparent) exactly where the tubes do not reach the colour, but for the palette's black
// ground; the number of hatched pixels is returned.
async function expectHatching(page, pixels, width, height, ground) {
  await page.locator("#reach-overlay:not([hidden])").waitFor();
  const region = new Uint8Array(4 * width * height);
  for (let y = 0; y < height; ++y) {
    region.set(pixels.subarray(4 * 515 * y, 4 * (515 * y + width)), 4 * width * y);
  }
  const marks = core.reachMarks(region, width, height);
  const overlay = await page.evaluate(() => {
    const canvas = document.getElementById("reach-overlay");
    const data = canvas.getContext("2d").getImageData(0, 0, 515, 515).data;
    return Array.from({ length: 515 * 515 }, (_, i) => (data[4 * i + 3] > 0 ? 1 : 0)).join("");
  });
  let hatched = 0;
  for (let y = 0; y < 515; ++y) {
    for (let x = 0; x < 515; ++x) {
      const i = 4 * (515 * y + x);
      const colour = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
      const expected = x < width && y < height && marks[width * y + x] === 0 && colour !== ground ? "1" : "0";
      assert.equal(overlay[515 * y + x], expected, `pixel ${x}, ${y} (#${colour.toString(16).padStart(6, "0")})`);
      hatched += Number(expected);
    }
  }
  return hatched;
}

test("the hatching of what the paints cannot mix, on the palette at any level and on a picture, as the core marks them", async () => {
  const { context, close } = await launch();
  try {
    const { page, problems } = await openPage(context);
    const kept = ["white", "cold yellow", "red", "blue red shade"];
    for (const name of acrylicNames.filter((tube) => !kept.includes(tube))) {
      await page.getByLabel(name, { exact: true }).uncheck();
    }
    const text = core.choiceText({ set: "acrylics", most: 3, tubes: kept, own: [] });
    core.readChoice(text);
    core.chooseReach();
    await page.getByLabel("Hatch the colours my paints cannot mix").check();
    const atStart = await expectHatching(page, palette(140), figure.figureSide(140), figure.figureSide(140), 0);
    assert.ok(atStart > 1000, `${atStart} hatched`);
    assert.equal(await page.textContent("#reach-status"), "Hatched: the colours your paints cannot mix within ΔE 5.");

    // Another level: the hatching is worked out again for it.
    await page.getByLabel("Palette level").focus();
    for (let i = 0; i < 5; ++i) {
      await page.keyboard.press("ArrowRight");
    }
    assert.equal(await page.isHidden("#reach-overlay"), true);
    await expectHatching(page, palette(145), figure.figureSide(145), figure.figureSide(145), 0);

    // A tube more reaches more.
    await page.getByLabel("black", { exact: true }).check();
    core.readChoice(core.choiceText({ set: "acrylics", most: 3, tubes: [...kept, "black"], own: [] }));
    core.chooseReach();
    const withBlack = await expectHatching(page, palette(145), figure.figureSide(145), figure.figureSide(145), 0);
    assert.ok(withBlack < atStart, `${withBlack} hatched with black, ${atStart} without`);

    // A picture: its own pixels only, not the white around it.
    const gradient = (x, y) => [(x * 2) % 256, (y * 3) % 256, 128, 255];
    const bytes = await makePicture(page, 120, 70, gradient);
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("button", { name: "Open picture" }).click();
    await (await chooser).setFiles({ name: "gradient.png", mimeType: "image/png", buffer: bytes });
    await page.getByRole("img", { name: "Picture" }).waitFor();
    await expectHatching(page, expectedFigure(120, 70, gradient), 120, 70, null);

    await page.getByLabel("Hatch the colours my paints cannot mix").uncheck();
    assert.equal(await page.isHidden("#reach-overlay"), true);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

// The search runs in the page's worker (its long tasks are measured by bench/paints_wasm.mjs):
// recipes asked while it runs still come, at the quality last asked for.
test("recipes asked while the worker searches the reachable view come at the last quality", async () => {
  const { context, close } = await launch();
  try {
    const { page } = await openPage(context);
    // Every acrylic, up to 3 tubes: the hatching of the palette at level 255 and recipes asked
    // meanwhile, as the quality slider moves.
    await page.getByLabel("Palette level").fill("255");
    await page.getByLabel("Hatch the colours my paints cannot mix").check();
    await pickPixel(page, 300, 200);
    for (const quality of ["20", "30", "40", "50", "60"]) {
      await page.getByLabel("Quality").fill(quality);
      await page.waitForTimeout(30);
    }
    await page.locator("#reach-overlay:not([hidden])").waitFor();
    await waitUntil(page, () => document.getElementById("paint-mix-lines").textContent.includes("at quality 60:"));
    assert.doesNotMatch(await page.locator("#paint-mix-lines").textContent(), /at quality [2-5]0:/);
  } finally {
    await close();
  }
});

// The picture workspace's name line, the way back to the picture and the keyboard cursor at the
// view's edge, in Debian's Chromium on a laptop (1366 × 768): the name line under the view with
// the file's name and the picture's size (a pasted picture named as the desktop names it), B
// and the button back to the picture at the zoom and pan it was left at, and the arrow keys
// panning a zoomed view once the cursor reaches its edge.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import {
  axeSource,
  axeViolations,
  canvasOf,
  codedPicture,
  decodeCoded,
  laptop,
  launch,
  makePicture,
  openPage as openSitePage,
  openPicture,
  serve,
} from "./browser-harness.mjs";

let server;
before(async () => {
  server = await serve();
});
after(async () => {
  await server?.stop();
});

// A picture whose every pixel tells where it is: red and green the low bytes of x and y, blue
// their high bits.
const coded = codedPicture(900, 1100);
const decode = decodeCoded;
const plain = { width: 640, height: 360, colour: (x, y) => [(x * 255) / 640, (y * 255) / 360, 90, 255] };

async function openPage(options = laptop) {
  const { context, close } = await launch(options);
  return { ...(await openSitePage(context, server.url)), close };
}

// The picture view's pixels (RGBA) and size, once it is drawn whole (not a draft).
const viewOf = (page) => canvasOf(page, "picture");
const pixelOf = (view, x, y) => {
  const i = 4 * (y * view.width + x);
  return [view.data[i], view.data[i + 1], view.data[i + 2]];
};
// The picture pixels at the view's top left and bottom right corners (a coded picture, zoomed
// in, so that each view pixel shows one picture pixel).
const corners = (view) => ({ first: decode(pixelOf(view, 0, 0)), last: decode(pixelOf(view, view.width - 1, view.height - 1)) });

test("the name line under the view gives the file's name and the picture's size, follows a new picture, names a pasted one as the desktop does, and goes with the palette", async () => {
  const { page, problems, close } = await openPage();
  try {
    const line = page.locator("#picture-name");
    await openPicture(page, coded, "EveningGlow.png");
    assert.equal(await line.textContent(), "EveningGlow.png · 900 × 1100");
    // Under the view, not over it, and in the window with it.
    const view = await page.locator("#picture").boundingBox();
    const box = await line.boundingBox();
    assert.ok(box.y >= view.y + view.height, `the line at ${box.y}, the view's foot at ${view.y + view.height}`);
    assert.ok(box.y + box.height <= laptop.viewport.height, `the line's foot at ${box.y + box.height}`);

    await openPicture(page, plain, "second.png");
    assert.equal(await line.textContent(), "second.png · 640 × 360");

    // A name too long for the line is cut short; the size still shows whole, and the title
    // holds the whole line.
    const long = `${"A long name as cameras give them ".repeat(12)}.png`;
    await openPicture(page, plain, long);
    const [lineBox, sizeBox] = [await line.boundingBox(), await line.locator(".picture-size").boundingBox()];
    assert.ok(sizeBox.x >= lineBox.x && sizeBox.x + sizeBox.width <= lineBox.x + lineBox.width + 0.5, JSON.stringify({ lineBox, sizeBox }));
    assert.equal(await line.locator(".picture-size").textContent(), " · 640 × 360");
    assert.equal(await line.getAttribute("title"), `${long} · 640 × 360`);
    assert.ok(await line.locator(".file-name").evaluate((name) => name.scrollWidth > name.clientWidth), "the name is cut short");

    // Pasted: the clipboard's own name for it ("image.png") is not the picture's.
    const bytes = await makePicture(page, 120, 70, () => [200, 40, 90, 255]);
    await page.evaluate((data) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], "image.png", { type: "image/png" }));
      document.dispatchEvent(new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true }));
    }, bytes.toString("base64"));
    await page.getByRole("img", { name: "Picture: Pasted picture" }).waitFor();
    assert.equal(await line.textContent(), "Pasted picture · 120 × 70");

    await page.getByRole("button", { name: "Back to the palette" }).click();
    assert.equal(await line.isHidden(), true);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("back to the picture by B and by its button, at the zoom and pan it was left at; a new picture takes the kept one's place", async () => {
  const { page, problems, close } = await openPage();
  try {
    await openPicture(page, coded, "coded.png");
    const canvas = page.locator("#picture");
    await canvas.focus();
    for (const key of ["+", "+", "+", "+", "+", "+"]) {
      await page.keyboard.press(key);
    }
    // A drag pans the zoomed view.
    const box = await canvas.boundingBox();
    await page.mouse.move(box.x + 300, box.y + 200);
    await page.mouse.down();
    await page.mouse.move(box.x + 240, box.y + 150, { steps: 3 });
    await page.mouse.up();
    const left = await viewOf(page);
    assert.notDeepEqual(corners(left).first, { x: 0, y: 0 }, "the view is zoomed and panned");

    const back = page.getByRole("button", { name: "Back to coded.png" });
    assert.equal(await back.isHidden(), true, "no way back while the picture shows");
    await page.getByRole("button", { name: "Back to the palette" }).click();
    await page.getByRole("img", { name: "Palette" }).waitFor();
    assert.equal(await back.isVisible(), true);
    assert.equal(await page.locator("#level").isDisabled(), false, "the palette's level works again");

    // B with the focus on the palette.
    await page.locator("#figure").focus();
    await page.keyboard.press("b");
    await canvas.waitFor();
    assert.equal(await page.locator("#picture-name").textContent(), "coded.png · 900 × 1100");
    const again = await viewOf(page);
    assert.deepEqual([again.width, again.height], [left.width, left.height]);
    assert.deepEqual(corners(again), corners(left));
    assert.equal(Buffer.compare(Buffer.from(again.data), Buffer.from(left.data)), 0, "the same view pixel for pixel");
    assert.equal(await back.isHidden(), true);

    // The button, and a pick on the picture shown again names it.
    await page.getByRole("button", { name: "Back to the palette" }).click();
    await back.click();
    assert.deepEqual(corners(await viewOf(page)), corners(left));
    await page.evaluate(() => {
      window.picks = [];
      document.addEventListener("tintavo:picked", (event) => window.picks.push(event.detail));
    });
    await canvas.click({ position: { x: 50, y: 50 } });
    assert.equal(await page.evaluate(() => window.picks.at(-1)?.picture), "coded.png");

    // Only one picture is kept: the one opened last.
    await page.getByRole("button", { name: "Back to the palette" }).click();
    await openPicture(page, plain, "second.png");
    await page.getByRole("button", { name: "Back to the palette" }).click();
    assert.equal(await back.count(), 0);
    await page.keyboard.press("b");
    await page.getByRole("img", { name: "Picture: second.png" }).waitFor();
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("the arrow keys move the keyboard cursor to the view's edge and then pan the zoomed view under it, up to the picture's edge", async () => {
  const { page, problems, close } = await openPage();
  try {
    await openPicture(page, coded, "coded.png");
    const canvas = page.locator("#picture");
    await canvas.focus();
    for (let step = 0; step < 6; ++step) {
      await page.keyboard.press("+");
    }
    const start = corners(await viewOf(page));
    assert.ok(start.first.x > 0 && start.last.x < coded.width - 1, `zoomed: ${JSON.stringify(start)}`);
    const hover = page.locator("#hover-text");
    // The cursor's readout is the colour under it: a coded picture tells where it is.
    const cursorAt = async () => {
      const text = await hover.textContent();
      const hex = /#([0-9A-F]{6})/i.exec(text)?.[1];
      assert.ok(hex, `the readout: ${text}`);
      const rgb = parseInt(hex, 16);
      return decode([rgb >> 16, (rgb >> 8) & 255, rgb & 255]);
    };

    // Ten CSS pixels a press with Shift: from the middle, within the view, the view stays put.
    const width = (await canvas.boundingBox()).width;
    for (let press = 0; press < Math.floor(width / 2 / 10); ++press) {
      await page.keyboard.press("Shift+ArrowLeft");
    }
    assert.deepEqual(corners(await viewOf(page)), start);
    assert.ok((await cursorAt()).x > start.first.x, "the cursor short of the view's left edge");
    // On, the view pans: the cursor stays at its edge over the picture's pixels further left.
    for (let press = 0; press < 3; ++press) {
      await page.keyboard.press("Shift+ArrowLeft");
    }
    const panned = corners(await viewOf(page));
    assert.ok(panned.first.x < start.first.x, `the view's left column ${panned.first.x}, before ${start.first.x}`);
    assert.equal(panned.first.y, start.first.y, "a move to the left pans to the left only");
    assert.equal((await cursorAt()).x, panned.first.x);
    // Up to the picture's edge, and no further.
    for (let press = 0; press < 400 && corners(await viewOf(page)).first.x > 0; ++press) {
      await page.keyboard.press("Shift+ArrowLeft");
    }
    assert.equal(corners(await viewOf(page)).first.x, 0);
    await page.keyboard.press("Shift+ArrowLeft");
    assert.equal(corners(await viewOf(page)).first.x, 0);
    assert.equal((await cursorAt()).x, 0);

    // Down to the bottom edge as well.
    const toBottom = Math.ceil((await canvas.boundingBox()).height / 10) + 3;
    for (let press = 0; press < toBottom; ++press) {
      await page.keyboard.press("Shift+ArrowDown");
    }
    const down = corners(await viewOf(page));
    assert.ok(down.last.y > start.last.y, `the view's bottom row ${down.last.y}, before ${start.last.y}`);
    assert.equal((await cursorAt()).y, down.last.y);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("a new picture's first view, before the core has its rows, is where the core's view puts it and mirrored as it will show; the core's view follows unasked", async () => {
  const { page, problems, close } = await openPage();
  try {
    // Red on the left, blue on the right: a landscape picture, fitted, leaves white beneath.
    const halves = { width: 1200, height: 500, colour: (x) => (x < 600 ? [220, 30, 30, 255] : [30, 30, 220, 255]) };
    const bytes = await makePicture(page, halves.width, halves.height, halves.colour);
    // The view as it is when the page names the picture, before any task of the page's after.
    const firstViews = async () =>
      page.evaluate(
        () =>
          new Promise((resolve) => {
            const canvas = document.getElementById("picture");
            const observer = new MutationObserver(() => {
              if ((canvas.getAttribute("aria-label") ?? "").startsWith("Picture: ")) {
                observer.disconnect();
                const context = canvas.getContext("2d");
                const at = (x, y) => [...context.getImageData(x, y, 1, 1).data.slice(0, 3)];
                const { width, height } = canvas;
                resolve({ draft: canvas.dataset.draft, width, height, left: at(20, 20), right: at(width - 20, 20), foot: at(20, height - 2) });
              }
            });
            observer.observe(canvas, { attributes: true });
          }),
      );
    const open = async (name) => {
      const first = firstViews();
      const chooser = page.waitForEvent("filechooser");
      await page.getByRole("button", { name: "Open picture" }).click();
      await (await chooser).setFiles({ name, mimeType: "image/png", buffer: bytes });
      return first;
    };
    const near = (a, b) => a.every((level, c) => Math.abs(level - b[c]) <= 3);
    for (const mirrored of [false, true]) {
      if (mirrored) {
        await page.locator("#picture").focus();
        await page.keyboard.press("m");
        await page.getByRole("button", { name: "Back to the palette" }).click();
      }
      const first = await open(mirrored ? "mirrored.png" : "halves.png");
      assert.equal(first.draft, "true");
      const [left, right] = mirrored ? [[30, 30, 220], [220, 30, 30]] : [[220, 30, 30], [30, 30, 220]];
      assert.ok(near(first.left, left) && near(first.right, right), JSON.stringify(first));
      // The core's view, drawn whole without a touch, shows the same places.
      const whole = await viewOf(page);
      assert.deepEqual([whole.width, whole.height], [first.width, first.height]);
      for (const [x, y, shown] of [
        [20, 20, first.left],
        [whole.width - 20, 20, first.right],
        [20, whole.height - 2, first.foot],
      ]) {
        assert.ok(near(pixelOf(whole, x, y), shown), `${x}, ${y}: ${pixelOf(whole, x, y)} against the first view's ${shown}`);
      }
    }
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("a picture left for the palette, or for another picture, before its rows are all in the core: B shows the first whole, the other shows alone", async () => {
  const { page, problems, close } = await openPage();
  try {
    const first = { width: 2400, height: 1500, colour: (x, y) => [(x * 7) & 255, (y * 5) & 255, (x ^ y) & 255, 255] };
    const second = { width: 1500, height: 1000, colour: (x, y) => [(y * 3) & 255, 90, (x * 11) & 255, 255] };
    const [firstBytes, secondBytes] = [await makePicture(page, first.width, first.height, first.colour), await makePicture(page, second.width, second.height, second.colour)];
    // Drops a picture; once the page names it (before any task of its own after), `then` runs
    // in the page: "back" leaves it for the palette, "drop" drops the other picture.
    const drop = (bytes, name, then = "", other = null) =>
      page.evaluate(
        ({ data, name, then, other }) => {
          const file = (text, called) => new File([Uint8Array.from(atob(text), (c) => c.charCodeAt(0))], called, { type: "image/png" });
          const dropped = (f) => {
            const transfer = new DataTransfer();
            transfer.items.add(f);
            document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
          };
          const canvas = document.getElementById("picture");
          return new Promise((resolve) => {
            const observer = new MutationObserver(() => {
              if (canvas.getAttribute("aria-label") === `Picture: ${name}`) {
                observer.disconnect();
                const loading = canvas.dataset.draft === "true";
                if (then === "back") {
                  document.getElementById("back").click();
                } else if (then === "drop") {
                  dropped(file(other.data, other.name));
                }
                resolve(loading);
              }
            });
            observer.observe(canvas, { attributes: true });
            dropped(file(data, name));
          });
        },
        { data: bytes.toString("base64"), name, then, other },
      );
    const same = (a, b) => a.width === b.width && a.height === b.height && Buffer.compare(Buffer.from(a.data), Buffer.from(b.data)) === 0;

    // Each picture's whole view, opened and left alone.
    await drop(firstBytes, "first.png");
    const firstWhole = await viewOf(page);
    await drop(secondBytes, "second.png");
    const secondWhole = await viewOf(page);

    assert.equal(await drop(firstBytes, "first.png", "back"), true, "left while a draft");
    await page.getByRole("img", { name: "Palette" }).waitFor();
    await page.locator("#figure").focus();
    await page.keyboard.press("b");
    assert.ok(same(await viewOf(page), firstWhole), "the first picture, whole, after B");
    assert.equal(await page.locator("#picture-name").textContent(), "first.png · 2400 × 1500");

    assert.equal(await drop(firstBytes, "first.png", "drop", { data: secondBytes.toString("base64"), name: "second.png" }), true);
    await page.getByRole("img", { name: "Picture: second.png" }).waitFor();
    assert.ok(same(await viewOf(page), secondWhole), "the second picture, whole");
    assert.equal(await page.locator("#picture-name").textContent(), "second.png · 1500 × 1000");
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("no WCAG 2.1 A or AA violation that axe-core finds with the name line and the way back to the picture", async () => {
  const { page, close } = await openPage({ ...laptop, bypassCSP: true });
  try {
    await page.addScriptTag({ path: axeSource });
    const check = async (state) => assert.deepEqual(await axeViolations(page, state), []);
    await openPicture(page, plain, "a picture with a long name, as cameras and phones give them.png");
    await check("a picture with its name line");
    await page.getByRole("button", { name: "Back to the palette" }).click();
    await check("the palette with the way back to the picture");
  } finally {
    await close();
  }
});

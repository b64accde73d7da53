// The picture workspace of the web edition in Debian's Chromium, on a laptop (1366 × 768) and a
// phone (390 × 844, touch, device pixel ratio 3): what the view draws is held to the core's own
// view of the same picture, run here under node (web/wasm/Workspace.cpp over workspace/), and
// to arithmetic of the test's own where it tells a fault apart (a sample of screen pixels, the
// reduction in linear light); touch goes through Chromium's DevTools protocol as a phone's
// screen sends it.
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
  phone,
  serve,
  waitUntil,
} from "./browser-harness.mjs";
import { loadCore, loadFigure, openCoreWorkspace } from "./core-harness.mjs";

const core = await loadCore();
const figure = await loadFigure();
const { exports: wasm, memory } = core.raw();
let server;

before(async () => {
  server = await serve();
});
after(async () => {
  await server?.stop();
});

// A photo's stand-in, 1600 × 1000: smooth gradients, and a block of single black and white
// pixels in a checkerboard, which seen from afar is the grey of half the light (188), not the
// grey of half the numbers (128).
const checker = { left: 400, top: 300, right: 800, bottom: 600 };
const inChecker = (x, y) => x >= checker.left && x < checker.right && y >= checker.top && y < checker.bottom;
const photo = {
  width: 1600,
  height: 1000,
  colour: (x, y) =>
    inChecker(x, y) ? ((x + y) & 1 ? [255, 255, 255, 255] : [0, 0, 0, 255]) : [(x * 255) / 1600, (y * 255) / 1000, 128 + ((x * y) % 97), 255],
};
// A picture whose every pixel tells where it is: red and green the low bytes of x and y, blue
// their high bits. 900 × 1100 fits the phone's view (1098 × 1317 device pixels) at one to one.
const coded = codedPicture(900, 1100);
const decode = (r, g, b) => decodeCoded([r, g, b]);

// A browser of its own for the page; nothing may go to another origin, and window.picks
// collects every pick the page announces, for the mixing sheet.
async function openPage(options) {
  const { context, close } = await launch(options);
  return { ...(await openSitePage(context, server.url, { ownOrigin: true, picks: true })), context, close };
}

// The picture view's canvas: its backing size, its CSS box, and its pixels (RGBA), once it
// shows the view drawn whole (not a zoom's draft).
const viewOf = (page) => canvasOf(page, "picture");

const pixelOf = (view, x, y) => {
  const i = 4 * (Math.floor(y) * view.width + Math.floor(x));
  return [view.data[i], view.data[i + 1], view.data[i + 2]];
};
// The view pixel under a page position, as the page works it out.
const viewPoint = (view, at) => ({ x: ((at.x - view.box.x) * view.width) / view.box.width, y: ((at.y - view.box.y) * view.width) / view.box.width });
const pagePoint = (view, point) => ({ x: view.box.x + (point.x * view.box.width) / view.width, y: view.box.y + (point.y * view.box.width) / view.width });

// The core's view of the same picture under node, for the page's view to be held to.
function coreView(picture, width, height) {
  openCoreWorkspace(wasm, memory, picture, width, height);
  while (wasm.tv_ws_make_levels() !== 0); // the reduced levels, which the page makes after its first view
  wasm.tv_ws_set_value_view(0);
  return {
    render() {
      const pointer = wasm.tv_ws_render(width, height, 0);
      return new Uint8Array(memory.buffer, pointer, 4 * width * height).slice();
    },
    sample: (x, y, side) => wasm.tv_ws_sample(Math.floor(x), Math.floor(y), side),
    sampled: () => [0, 1, 2, 3].map((which) => wasm.tv_ws_sampled(which)),
    pictureX: (x) => wasm.tv_ws_picture_x(x),
    scale: () => wasm.tv_ws_scale(),
    stepAbout: (steps, x, y) => wasm.tv_ws_step_about(steps, x, y),
    fit: () => wasm.tv_ws_fit(),
    pan: (dx, dy) => wasm.tv_ws_pan(dx, dy),
    valueView: (on) => wasm.tv_ws_set_value_view(on ? 1 : 0),
  };
}

// The first view pixel where the page's view and the core's differ, or null.
function difference(view, expected) {
  if (view.data.length !== expected.length) {
    return `sizes: ${view.data.length / 4} and ${expected.length / 4} pixels`;
  }
  for (let i = 0; i < expected.length; ++i) {
    if (view.data[i] !== expected[i]) {
      const pixel = Math.floor(i / 4);
      return `${pixel % view.width}, ${Math.floor(pixel / view.width)}: ${pixelOf(view, pixel % view.width, Math.floor(pixel / view.width))} against ${expected.slice(4 * pixel, 4 * pixel + 3)}`;
    }
  }
  return null;
}

// sRGB levels to linear light and back, as the test's own arithmetic.
const linear = (level) => {
  const c = level / 255;
  return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
};
const encode = (light) => 255 * (light <= 0.0031308 ? 12.92 * light : 1.055 * light ** (1 / 2.4) - 0.055);

// The average in linear light of the picture under view pixels [x0, x1) × [y0, y1) of a view
// at `scale` from the picture's top left: each picture pixel weighed by the part covered.
function areaAverage(picture, scale, x0, y0, x1, y1) {
  const sums = [0, 0, 0];
  let total = 0;
  const [px0, py0, px1, py1] = [x0 / scale, y0 / scale, x1 / scale, y1 / scale];
  for (let y = Math.floor(py0); y < Math.ceil(py1); ++y) {
    const wy = Math.min(y + 1, py1) - Math.max(y, py0);
    for (let x = Math.floor(px0); x < Math.ceil(px1); ++x) {
      const weight = wy * (Math.min(x + 1, px1) - Math.max(x, px0));
      const colour = picture.colour(x, y).map(Math.floor);
      for (let c = 0; c < 3; ++c) {
        sums[c] += weight * linear(colour[c]);
      }
      total += weight;
    }
  }
  return sums.map((sum) => encode(sum / total));
}

const hexOf = (rgb) => core.hexText(rgb >>> 16, (rgb >>> 8) & 255, rgb & 255);
const readout = (rgb) => `${core.rgbText(rgb >>> 16, (rgb >>> 8) & 255, rgb & 255)}   ${hexOf(rgb)}`;
const inViewport = (box, height) => box.y >= 0 && box.y + box.height <= height;

for (const [device, options] of [
  ["laptop", laptop],
  ["phone", phone],
]) {
  test(`${device}: the picture fills its view at the device's resolution, drawn by the core from its own pixels in linear light`, async () => {
    const { page, problems, close } = await openPage(options);
    try {
      await openPicture(page, photo, "photo.png");
      const view = await viewOf(page);
      assert.equal(view.ratio, options.deviceScaleFactor ?? 1);
      assert.equal(view.width, Math.round(view.box.width * view.ratio));
      assert.equal(view.height, Math.round(view.box.height * view.ratio));
      // The view takes the width it has: the picture, wider than high, spans it.
      assert.equal(view.box.width, (await page.locator("#frame").boundingBox()).width);
      assert.ok(view.box.width >= (device === "phone" ? 360 : 600), `${view.box.width} CSS pixels wide`);
      const mine = coreView(photo, view.width, view.height);
      assert.equal(difference(view, mine.render()), null);
      // Each view pixel the area of the picture under it in linear light, by the test's own
      // arithmetic: the checkerboard near the grey of half the light (188), not of half the
      // numbers (128).
      const scale = mine.scale();
      for (const [x, y] of [
        [((checker.left + checker.right) / 2) * scale, ((checker.top + checker.bottom) / 2) * scale],
        [(checker.left + 7) * scale, (checker.top + 11) * scale],
        [50, 40],
      ]) {
        const [vx, vy] = [Math.floor(x), Math.floor(y)];
        const shown = pixelOf(view, vx, vy);
        const own = areaAverage(photo, scale, vx, vy, vx + 1, vy + 1);
        shown.forEach((level, c) => assert.ok(Math.abs(level - own[c]) <= 1, `view pixel ${vx}, ${vy}: ${shown} against ${own}`));
      }
      const grey = pixelOf(view, ((checker.left + checker.right) / 2) * scale, ((checker.top + checker.bottom) / 2) * scale);
      assert.ok(grey.every((level) => level > 160), `the checkerboard shows ${grey}`);
      // The whole view inside the window once a picture opens.
      assert.ok(inViewport(view.box, options.viewport.height), JSON.stringify(view.box));
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
}

test("laptop: Ctrl + wheel zooms about the pointer, + and - about the keyboard cursor, 0 and a double click fit; a drag pans and picks nothing", async () => {
  const { page, problems, close } = await openPage(laptop);
  try {
    await openPicture(page, photo, "photo.png");
    let view = await viewOf(page);
    const mine = coreView(photo, view.width, view.height);
    // Whole CSS pixels: a wheel event's position is in whole pixels.
    const at = { x: Math.round(view.box.x) + 201, y: Math.round(view.box.y) + 133 };
    const point = viewPoint(view, at);
    await page.mouse.move(at.x, at.y);
    const before = mine.pictureX(point.x);
    await page.keyboard.down("Control");
    for (let step = 0; step < 6; ++step) {
      await page.mouse.wheel(0, -100);
      mine.stepAbout(1, point.x, point.y);
    }
    await page.keyboard.up("Control");
    view = await viewOf(page);
    assert.equal(difference(view, mine.render()), null);
    assert.ok(mine.scale() > 0.41 * 1.25 ** 5, `scale ${mine.scale()}`);
    assert.ok(Math.abs(mine.pictureX(point.x) - before) < 1e-9, "the point under the pointer stays");

    // Keys, about where the pointer last read the picture.
    await page.locator("#picture").focus();
    for (const [key, steps] of [
      ["+", 1],
      ["+", 1],
      ["-", -1],
    ]) {
      await page.keyboard.press(key);
      mine.stepAbout(steps, point.x, point.y);
    }
    assert.equal(difference(await viewOf(page), mine.render()), null);

    // A drag pans: the picture moves with the pointer by whole view pixels, and nothing is picked.
    await page.mouse.down();
    await page.mouse.move(at.x - 40, at.y - 30, { steps: 4 });
    await page.mouse.up();
    const panned = await viewOf(page);
    assert.deepEqual(pixelOf(panned, point.x - 40, point.y - 30), pixelOf(view, point.x, point.y));
    // What the pan moved and what it drew anew make the view a draw anew makes.
    mine.pan(-40, -30);
    assert.equal(difference(panned, mine.render()), null);
    assert.equal(await page.isHidden("#mix-body"), true);
    assert.deepEqual(await page.evaluate(() => window.picks), []);

    await page.keyboard.press("0");
    mine.fit();
    assert.equal(difference(await viewOf(page), mine.render()), null);
    // A double click on the whole picture zooms in about the pointer, and another fits again.
    await page.mouse.dblclick(at.x, at.y);
    mine.stepAbout(3, point.x, point.y);
    assert.equal(difference(await viewOf(page), mine.render()), null);
    await page.mouse.dblclick(at.x, at.y);
    mine.fit();
    assert.equal(difference(await viewOf(page), mine.render()), null);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("laptop: samples of 1, 3, 5 and 11 screen pixels read as the core averages them, with the ring over them; the pick copies its hex code", async () => {
  const { page, problems, context, close } = await openPage(laptop);
  try {
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
    await openPicture(page, photo, "photo.png");
    const view = await viewOf(page);
    const mine = coreView(photo, view.width, view.height);
    const scale = mine.scale();
    const sides = await page.locator("#sample-size option").evaluateAll((options) => options.map((option) => Number(option.value)));
    assert.deepEqual(sides, [1, 3, 5, 11]);
    // On the gradient and on the checkerboard's edge, where one picture pixel and the screen
    // pixel's area differ most.
    for (const at of [
      { x: view.box.x + 101.5, y: view.box.y + 61.5 },
      { x: view.box.x + checker.left * scale + 0.5, y: view.box.y + checker.top * scale + 20.5 },
    ]) {
      for (const side of sides) {
        await page.selectOption("#sample-size", String(side));
        await page.mouse.move(at.x, at.y);
        const point = viewPoint(view, at);
        const rgb = mine.sample(point.x, point.y, side);
        assert.equal(await page.textContent("#hover-text"), readout(rgb), `side ${side}`);
        // The test's own average of the picture under the square of screen pixels.
        const [left, top, right, bottom] = mine.sampled();
        const own = areaAverage(photo, scale, left, top, right, bottom);
        [rgb >>> 16, (rgb >>> 8) & 255, rgb & 255].forEach((level, c) => assert.ok(Math.abs(level - own[c]) <= 1, `side ${side}: ${level} against ${own[c]}`));
        // The ring goes round the square: 2 CSS pixels out from it on every side.
        const ring = await page.locator("#ring").boundingBox();
        for (const [got, want] of [
          [ring.x, view.box.x + left - 2],
          [ring.y, view.box.y + top - 2],
          [ring.x + ring.width, view.box.x + right + 2],
          [ring.y + ring.height, view.box.y + bottom + 2],
        ]) {
          assert.ok(Math.abs(got - want) <= 0.5, `side ${side}: the ring at ${JSON.stringify(ring)}, the square ${[left, top, right, bottom]}`);
        }
      }
    }

    // A click picks what the readout showed; its R G B and hex show, the hex copies with one
    // click, and the pick is announced for the mixing sheet.
    await page.selectOption("#sample-size", "5");
    const at = { x: view.box.x + 300.5, y: view.box.y + 200.5 };
    await page.mouse.click(at.x, at.y);
    const point = viewPoint(view, at);
    const rgb = mine.sample(point.x, point.y, 5);
    assert.equal(await page.textContent("#picked-hex"), hexOf(rgb));
    assert.equal(await page.textContent("#picked-rgb"), core.rgbText(rgb >>> 16, (rgb >>> 8) & 255, rgb & 255));
    const pixel = { x: wasm.tv_ws_pixel_at(Math.floor(point.x), Math.floor(point.y), 0), y: wasm.tv_ws_pixel_at(Math.floor(point.x), Math.floor(point.y), 1) };
    assert.deepEqual(await page.evaluate(() => window.picks), [{ rgb, hex: hexOf(rgb), picture: "photo.png", x: pixel.x, y: pixel.y }]);
    await page.getByRole("button", { name: `${hexOf(rgb)} Copy` }).click();
    await page.locator("#copy-status", { hasText: "Copied" }).waitFor();
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), hexOf(rgb));
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("laptop: where the clipboard cannot be written, the hex code is selected and the page says to copy it", async () => {
  const { page, close } = await openPage(laptop);
  try {
    await page.evaluate(() => {
      Object.defineProperty(navigator, "clipboard", { value: undefined });
      document.execCommand = () => false;
    });
    const box = await page.locator("#figure").boundingBox();
    await page.mouse.click(box.x + 60, box.y + 40);
    await page.locator("#copy-hex").click();
    assert.equal(await page.textContent("#copy-status"), "Could not copy: select the hex code and copy it");
    assert.equal(await page.evaluate(() => String(getSelection())), await page.textContent("#picked-hex"));
  } finally {
    await close();
  }
});

test("laptop: the value view shows each view pixel as the grey of its value, as the core draws it", async () => {
  const { page, problems, close } = await openPage(laptop);
  try {
    await openPicture(page, photo, "photo.png");
    const colours = await viewOf(page);
    await page.getByLabel("Value view", { exact: false }).check();
    const greys = await viewOf(page);
    const mine = coreView(photo, greys.width, greys.height);
    mine.valueView(true);
    assert.equal(difference(greys, mine.render()), null);
    for (const [x, y] of [
      [10, 10],
      [300, 200],
      [600, 380],
    ]) {
      const [r, g, b] = pixelOf(colours, x, y);
      const grey = wasm.tv_value_grey((r << 16) | (g << 8) | b);
      assert.deepEqual(pixelOf(greys, x, y), [grey >>> 16, (grey >>> 8) & 255, grey & 255], `${x}, ${y}`);
    }
    await page.getByLabel("Value view", { exact: false }).uncheck();
    assert.equal(difference(await viewOf(page), colours.data), null);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

// Touches as a phone's screen sends them, in CSS pixels of the page.
async function touches(page) {
  const devtools = await page.context().newCDPSession(page);
  const frame = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
  const send = async (type, points) => {
    await devtools.send("Input.dispatchTouchEvent", { type, touchPoints: points.map((p, id) => ({ x: p.x, y: p.y, id })) });
    await frame();
  };
  return {
    async gesture(from, to, steps = 8) {
      await send("touchStart", from);
      for (let step = 1; step <= steps; ++step) {
        await send(
          "touchMove",
          from.map((p, i) => ({ x: p.x + ((to[i].x - p.x) * step) / steps, y: p.y + ((to[i].y - p.y) * step) / steps })),
        );
      }
      await send("touchEnd", []);
    },
    async tap(at) {
      await send("touchStart", [at]);
      await send("touchEnd", []);
    },
    async press(at, ms, then = at) {
      await send("touchStart", [at]);
      await new Promise((resolve) => setTimeout(resolve, ms));
      await send("touchMove", [then]);
    },
    end: () => send("touchEnd", []),
  };
}

// The picture pixel the view shows at view point `point` (scale one or more: one picture
// pixel a view pixel at most).
const shownAt = (view, point) => decode(...pixelOf(view, point.x, point.y));

test("phone: a pinch zooms about its centre and pans with it, a drag pans, and neither picks; a tap picks and the recipe is in view", async () => {
  const { page, problems, close } = await openPage(phone);
  try {
    await openPicture(page, coded, "coded.png");
    const touch = await touches(page);
    let view = await viewOf(page);
    const centre = { x: view.box.x + view.box.width / 2, y: view.box.y + 150 };
    const start = shownAt(view, viewPoint(view, centre));
    // One to one at first: the view pixel at the centre shows the picture pixel there.
    assert.deepEqual(start, { x: Math.floor(viewPoint(view, centre).x), y: Math.floor(viewPoint(view, centre).y) });

    // Two fingers spread to three times their distance about a point: the picture pixel under
    // it stays there.
    await touch.gesture(
      [
        { x: centre.x - 20, y: centre.y },
        { x: centre.x + 20, y: centre.y },
      ],
      [
        { x: centre.x - 60, y: centre.y },
        { x: centre.x + 60, y: centre.y },
      ],
    );
    view = await viewOf(page);
    const spread = shownAt(view, viewPoint(view, centre));
    assert.ok(Math.abs(spread.x - start.x) <= 1 && Math.abs(spread.y - start.y) <= 1, `spread: ${JSON.stringify(spread)} under the centre, ${JSON.stringify(start)} before`);
    // Three times as far apart: about three view pixels a picture pixel.
    const right = shownAt(view, viewPoint(view, { x: centre.x + 30, y: centre.y }));
    assert.ok(Math.abs(right.x - spread.x - 30) <= 2, `${right.x - spread.x} picture pixels in 90 view pixels`);

    // Two fingers that move 40 and 30 CSS pixels while they spread a little more: the picture
    // goes with their centre, the pixel under it still under it.
    const moved = { x: centre.x - 40, y: centre.y + 30 };
    await touch.gesture(
      [
        { x: centre.x - 60, y: centre.y },
        { x: centre.x + 60, y: centre.y },
      ],
      [
        { x: moved.x - 70, y: moved.y },
        { x: moved.x + 70, y: moved.y },
      ],
    );
    view = await viewOf(page);
    const under = shownAt(view, viewPoint(view, moved));
    assert.ok(Math.abs(under.x - start.x) <= 1 && Math.abs(under.y - start.y) <= 1, `moved: ${JSON.stringify(under)} under the centre, ${JSON.stringify(start)} before`);

    // One finger drags the zoomed picture.
    const from = { x: moved.x, y: moved.y };
    const to = { x: moved.x - 50, y: moved.y - 70 };
    await touch.gesture([from], [to]);
    view = await viewOf(page);
    const dragged = shownAt(view, viewPoint(view, to));
    assert.ok(Math.abs(dragged.x - under.x) <= 1 && Math.abs(dragged.y - under.y) <= 1, `${JSON.stringify(dragged)} against ${JSON.stringify(under)}`);
    assert.equal(await page.isHidden("#mix-body"), true);
    assert.deepEqual(await page.evaluate(() => window.picks), []);

    // A tap picks the picture pixel under it; the picked swatch and the recipe are in view.
    const tapAt = { x: view.box.x + 120, y: view.box.y + 100 };
    await touch.tap(tapAt);
    const [r, g, b] = pixelOf(view, viewPoint(view, tapAt).x, viewPoint(view, tapAt).y);
    const rgb = (r << 16) | (g << 8) | b;
    await page.locator("#mix-body").waitFor();
    assert.equal(await page.textContent("#picked-hex"), hexOf(rgb));
    assert.deepEqual(await page.evaluate(() => window.picks), [{ rgb, hex: hexOf(rgb), picture: "coded.png", ...decode(r, g, b) }]);
    for (const selector of ["#picked-swatch", "#mix-labels li:last-child"]) {
      const box = await page.locator(selector).boundingBox();
      assert.ok(inViewport(box, 844), `${selector} at ${JSON.stringify(box)}`);
    }
    // A double tap on the zoomed picture shows it whole again.
    await touch.tap(tapAt);
    await touch.tap(tapAt);
    const mine = coreView(coded, view.width, view.height);
    assert.equal(difference(await viewOf(page), mine.render()), null);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("phone: a long press shows the loupe above the finger with the colour under it, and lifting picks there", async () => {
  const { page, problems, close } = await openPage(phone);
  try {
    await openPicture(page, coded, "coded.png");
    const touch = await touches(page);
    const view = await viewOf(page);
    const at = { x: view.box.x + 180, y: view.box.y + 300 };
    const then = { x: at.x + 3, y: at.y + 2 };
    await touch.press(at, 700, then);
    const loupe = await page.locator("#loupe").boundingBox();
    assert.ok(loupe, "the loupe shows");
    assert.ok(loupe.y + loupe.height < then.y, `the loupe at ${JSON.stringify(loupe)}, the finger at ${JSON.stringify(then)}`);
    assert.equal(await page.isHidden("#mix-body"), true);
    // Its band shows the colour a pick takes there.
    const expected = pixelOf(view, viewPoint(view, then).x, viewPoint(view, then).y);
    const band = await page.evaluate(() => {
      const canvas = document.getElementById("loupe");
      return [...canvas.getContext("2d").getImageData(canvas.width / 2, canvas.height - 4, 1, 1).data.slice(0, 3)];
    });
    assert.deepEqual(band, expected);
    await touch.end();
    assert.equal(await page.isHidden("#loupe"), true);
    assert.equal(await page.textContent("#picked-hex"), hexOf((expected[0] << 16) | (expected[1] << 8) | expected[2]));
    assert.deepEqual(
      (await page.evaluate(() => window.picks)).map(({ x, y }) => ({ x, y })),
      [decode(...expected)],
    );
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("the palette below level 255: its drawn square fills the frame, pixels exact, and a tap picks the pixel under it", async () => {
  const { page, close } = await openPage(phone);
  try {
    // The sliders' ranges are the core's.
    assert.deepEqual(
      await page.evaluate(() => ["level", "quality"].flatMap((id) => [document.getElementById(id).min, document.getElementById(id).max])),
      ["0", String(wasm.tv_level_max()), String(wasm.tv_quality_min()), String(wasm.tv_quality_max())],
    );
    const slider = page.getByLabel("Palette level");
    await slider.fill("40");
    const side = figure.figureSide(40);
    const frameBox = await page.locator("#frame").boundingBox();
    const figureBox = await page.locator("#figure").boundingBox();
    assert.ok(Math.abs((figureBox.width * side) / 515 - frameBox.width) < 0.5, `the figure ${figureBox.width} wide, the frame ${frameBox.width}`);
    const touch = await touches(page);
    const at = { x: frameBox.x + frameBox.width * 0.7, y: frameBox.y + frameBox.height * 0.3 };
    await touch.tap(at);
    const x = Math.floor(((at.x - figureBox.x) / figureBox.width) * 515);
    const y = Math.floor(((at.y - figureBox.y) / figureBox.height) * 515);
    assert.ok(x < side && y < side);
    const pixels = figure.drawPalette(40);
    const i = 4 * (515 * y + x);
    const rgb = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
    assert.deepEqual(await page.evaluate(() => window.picks), [{ rgb, hex: hexOf(rgb), picture: "", x, y }]);
  } finally {
    await close();
  }
});

// The screen's own pixels (RGBA, device pixels) in a box of the page, from the DevTools
// protocol's screenshot read back in the page.
async function screenPixels(page, cdp, clip) {
  const shot = await cdp.send("Page.captureScreenshot", { format: "png", clip: { ...clip, scale: 1 } });
  const read = await page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const context = new OffscreenCanvas(image.width, image.height).getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    let text = "";
    for (let i = 0; i < pixels.length; i += 0x8000) {
      text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    }
    return { width: image.width, height: image.height, data: btoa(text) };
  }, shot.data);
  return { ...read, data: new Uint8Array(Buffer.from(read.data, "base64")) };
}

test("laptop: a new device pixel ratio (1, 2, 3, 1) on the open page draws the picture anew at it, a zoomed one showing the same part about the same centre; the palette stays exact", async () => {
  const { page, context, problems, close } = await openPage(laptop);
  try {
    const cdp = await context.newCDPSession(page);
    // Headless Chromium takes a new ratio from this override without telling the page (no
    // media query's change, no resize, as a browser's zoom or another screen tells it): the
    // window one pixel narrower and back again has the page look at its size, at the new ratio.
    const ratioTo = async (ratio, canvasId) => {
      for (const width of [1365, 1366]) {
        await cdp.send("Emulation.setDeviceMetricsOverride", { width, height: 768, deviceScaleFactor: ratio, mobile: false });
        await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      }
      await waitUntil(
        page,
        ([ratio, id]) => {
          const canvas = document.getElementById(id);
          return devicePixelRatio === ratio && (id === "figure" || canvas.width === Math.round(canvas.getBoundingClientRect().width * ratio));
        },
        [ratio, canvasId],
      );
    };

    // The palette: each screen pixel the figure's pixel under its centre (nearest, never a
    // blend), at each ratio. At level 40 the drawn square is enlarged to fill the frame.
    await page.getByLabel("Palette level").fill("40");
    const palette = figure.drawPalette(40).slice();
    for (const ratio of [2, 3]) {
      await ratioTo(ratio, "figure");
      const frame = await page.locator("#frame").boundingBox();
      const shown = await page.locator("#figure").boundingBox();
      // About the black lines that meet at figure pixel (39, 42): edges a blend would show.
      const clip = {
        x: Math.round(shown.x + (39 * shown.width) / 515) - 100,
        y: Math.round(shown.y + (46 * shown.height) / 515) - 100,
        width: 200,
        height: 200,
      };
      assert.ok(clip.x >= frame.x && clip.y >= frame.y && clip.x + 200 <= frame.x + frame.width && clip.y + 200 <= frame.y + frame.height);
      const screen = await screenPixels(page, cdp, clip);
      assert.equal(screen.width, 200 * ratio);
      const screenPixel = 1 / ratio / (shown.width / 515); // in figure pixels
      let wrong = 0;
      for (let y = 0; y < screen.height; ++y) {
        for (let x = 0; x < screen.width; ++x) {
          // The figure pixel under the screen pixel's centre, and the one beside it when an
          // edge between them lies within a screen pixel of the centre (the browser places the
          // figure's edges on whole screen pixels, its own way).
          const fx = ((clip.x + (x + 0.5) / ratio - shown.x) / shown.width) * 515;
          const fy = ((clip.y + (y + 0.5) / ratio - shown.y) / shown.height) * 515;
          const near = (f) => [...new Set([Math.floor(f - screenPixel), Math.floor(f + screenPixel)])];
          const i = 4 * (y * screen.width + x);
          const match = near(fx).some((px) =>
            near(fy).some((py) => [0, 1, 2].every((c) => palette[4 * (py * 515 + px) + c] === screen.data[i + c])),
          );
          wrong += match ? 0 : 1;
        }
      }
      assert.equal(wrong, 0, `at ratio ${ratio}, ${wrong} screen pixels are no figure pixel under them`);
    }
    await ratioTo(1, "figure");

    // The picture fitted (reduced at every ratio): the view at each ratio is the core's at
    // that size.
    const large = codedPicture(2000, 2200);
    await openPicture(page, large, "large.png");
    for (const ratio of [2, 3]) {
      await ratioTo(ratio, "picture");
      const view = await viewOf(page);
      assert.equal(view.width, Math.round(view.box.width * ratio));
      assert.equal(view.height, Math.round(view.box.height * ratio));
      assert.equal(difference(view, coreView(large, view.width, view.height).render()), null, `at ratio ${ratio}`);
    }
    // Zoomed in at ratio 3: the same part of the picture at the same CSS size about the same
    // centre at ratios 1, 2 and 3 (the coded picture tells which pixel each view pixel shows).
    await page.locator("#picture").focus();
    for (let step = 0; step < 4; ++step) {
      await page.keyboard.press("+");
    }
    const shows = async () => {
      const view = await viewOf(page);
      const at = (x, y) => decode(...pixelOf(view, x, y));
      // The centre, and two points a quarter of the view from it (within the picture here).
      const { width, height } = view;
      return { view, centre: at(width / 2, height / 2), first: at(width / 4, height / 4), last: at((3 * width) / 4, (3 * height) / 4) };
    };
    const zoomed = await shows();
    const across = zoomed.last.x - zoomed.first.x;
    assert.ok(across > 100 && across < large.width / 2 && zoomed.last.y < large.height, `zoomed in: ${JSON.stringify(zoomed.first)} to ${JSON.stringify(zoomed.last)}`);
    const close1 = (a, b, what) => assert.ok(Math.abs(a.x - b.x) <= 1 && Math.abs(a.y - b.y) <= 1, `${what}: ${JSON.stringify(a)} against ${JSON.stringify(b)}`);
    for (const ratio of [2, 1, 3]) {
      await ratioTo(ratio, "picture");
      const now = await shows();
      assert.equal(now.view.width, Math.round(now.view.box.width * ratio));
      close1(now.centre, zoomed.centre, `the centre at ratio ${ratio}`);
      close1(now.first, zoomed.first, `a quarter up and left at ratio ${ratio}`);
      close1(now.last, zoomed.last, `a quarter down and right at ratio ${ratio}`);
    }
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("offline, the workspace opens a picture and zooms it from what the service worker kept, by + with the focus on a button", async () => {
  const { page, problems, context, close } = await openPage(laptop);
  try {
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
      }
    });
    await context.setOffline(true);
    await page.reload();
    await page.waitForSelector("html[data-ready]");
    await openPicture(page, photo, "photo.png");
    // The focus still on "Open picture": the zoom keys work there too.
    assert.equal(await page.evaluate(() => document.activeElement.textContent), "Open picture");
    await page.keyboard.press("+");
    const view = await viewOf(page);
    const mine = coreView(photo, view.width, view.height);
    mine.stepAbout(1, view.width / 2, view.height / 2);
    assert.equal(difference(view, mine.render()), null);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("no WCAG 2.1 A or AA violation that axe-core finds in the workspace's states, on a laptop and a phone", async () => {
  for (const options of [laptop, phone]) {
    const { page, close } = await openPage({ ...options, bypassCSP: true });
    try {
      await page.addScriptTag({ path: axeSource });
      const check = async (state) => assert.deepEqual(await axeViolations(page, state), []);
      await openPicture(page, photo, "photo.png");
      await page.selectOption("#sample-size", "11");
      await page.getByRole("button", { name: "Zoom in" }).click();
      const box = await page.locator("#picture").boundingBox();
      await page.locator("#picture").click({ position: { x: box.width / 3, y: box.height / 3 } });
      await page.locator("#mix-body").waitFor();
      await check("a picture zoomed, a colour picked, the ring");
      await page.getByLabel("Value view", { exact: false }).check();
      await page.locator("#copy-hex").click();
      await check("the value view, the hex copied or not");
    } finally {
      await close();
    }
  }
});

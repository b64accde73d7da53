// The photo tools of the web edition in Debian's Chromium, on a laptop (1366 × 768) and a phone
// (390 × 844, touch, device pixel ratio 3): the value groups, the main colours, the grid and the
// mirror, held to the core's own answers for the same picture run here under node
// (web/wasm/PhotoTools.cpp and Workspace.cpp over workspace/) and, where it tells a fault apart,
// to arithmetic of the test's own (a colour's L*, where a grid line falls, which pixel a
// mirrored view shows).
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
  openPage as openSitePage,
  openPicture,
  phone,
  serve,
} from "./browser-harness.mjs";
import { loadCore, openCoreWorkspace } from "./core-harness.mjs";

const core = await loadCore();
const { exports: wasm, memory } = core.raw();
let server;

before(async () => {
  server = await serve();
});
after(async () => {
  await server?.stop();
});

// Smooth gradients in every channel: lightness from black to near white across the picture.
const gradient = {
  width: 1200,
  height: 800,
  colour: (x, y) => [(x * 255) / 1200, (y * 255) / 800, (x * 200) / 1200 + 20, 255],
};
// Four flat blocks side by side, of 40, 30, 20 and 10 % of the picture.
const blocks = [
  { right: 80, rgb: [0xc0, 0x30, 0x20] },
  { right: 140, rgb: [0x20, 0x60, 0xa0] },
  { right: 180, rgb: [0xe0, 0xd0, 0x40] },
  { right: 200, rgb: [0x30, 0x50, 0x20] },
];
const fourBlocks = {
  width: 200,
  height: 100,
  colour: (x) => [...blocks.find((block) => x < block.right).rgb, 255],
};
// A picture whose every pixel tells where it is: red the low byte of x, green of y, blue their
// high bits. 300 × 200 shows pixel for pixel in the laptop's view.
const coded = codedPicture(300, 200);
const decode = decodeCoded;
const hexOf = ([r, g, b]) => core.hexText(r, g, b);

// A browser of its own for the page; nothing may go to another origin, and window.picks
// collects the page's picks.
async function openPage(options) {
  const { context, close } = await launch(options);
  return { ...(await openSitePage(context, server.url, { ownOrigin: true, picks: true })), close };
}

async function openTools(page) {
  await page.getByText("Photo tools", { exact: true }).click();
  await page.locator("#photo-tools[open]").waitFor();
}

const viewOf = (page) => canvasOf(page, "picture");

const pixelOf = (view, x, y) => {
  const i = 4 * (Math.floor(y) * view.width + Math.floor(x));
  return [view.data[i], view.data[i + 1], view.data[i + 2], view.data[i + 3]];
};
const rgbOf = (view, x, y) => pixelOf(view, x, y).slice(0, 3);
const pagePoint = (view, x, y) => ({ x: view.box.x + ((x + 0.5) * view.box.width) / view.width, y: view.box.y + ((y + 0.5) * view.box.width) / view.width });

// The core's view of the same picture under node, its photo tools as the page left them at first.
function coreView(picture, width, height) {
  openCoreWorkspace(wasm, memory, picture, width, height);
  wasm.tv_ws_set_value_view(0);
  wasm.tv_pt_groups_show(0);
  wasm.tv_pt_groups_set_count(3);
  wasm.tv_pt_set_mirrored(0, width);
  return {
    render() {
      const pointer = wasm.tv_ws_render(width, height, 0);
      return new Uint8Array(memory.buffer, pointer, 4 * width * height).slice();
    },
    sample: (x, y) => wasm.tv_ws_sample(Math.floor(x), Math.floor(y), 1),
  };
}

function difference(view, expected) {
  for (let i = 0; i < expected.length; ++i) {
    if (view.data[i] !== expected[i]) {
      const pixel = Math.floor(i / 4);
      return `${pixel % view.width}, ${Math.floor(pixel / view.width)}: ${rgbOf(view, pixel % view.width, Math.floor(pixel / view.width))} against ${expected.slice(4 * pixel, 4 * pixel + 3)}`;
    }
  }
  return view.data.length === expected.length ? null : "sizes differ";
}

// CIE L* of an sRGB colour, by the test's own arithmetic (D65, the sRGB primaries' Y).
function lightness([r, g, b]) {
  const linear = (level) => {
    const c = level / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  const y = 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
  return y > 216 / 24389 ? 116 * Math.cbrt(y) - 16 : (24389 / 27) * y;
}

test("laptop: the value groups draw each view pixel in the grey of its L* value, with the thresholds kept in order; hover tells the value, picks read the colours", async () => {
  const { page, problems, close } = await openPage(laptop);
  try {
    await openPicture(page, gradient, "gradient.png");
    const colours = await viewOf(page);
    await openTools(page);
    await page.getByLabel("Show the picture in value groups", { exact: false }).check();
    // Three values at first, their thresholds shown to a tenth.
    assert.deepEqual(await page.locator("#groups-thresholds input").evaluateAll((inputs) => inputs.map((input) => input.value)), ["33.3", "66.7"]);
    await page.getByLabel("Values", { exact: true }).fill("4");
    await page.getByLabel("Values", { exact: true }).dispatchEvent("change");
    // Evenly split at first; a threshold moved is held between its neighbours.
    const thresholds = () => page.locator("#groups-thresholds input").evaluateAll((inputs) => inputs.map((input) => Number(input.value)));
    assert.deepEqual(await thresholds(), [25, 50, 75]);
    for (const [label, value] of [
      ["Value 3 from L*", "40"],
      ["Value 2 from L*", "60"],
    ]) {
      await page.getByLabel(label).fill(value);
      await page.getByLabel(label).dispatchEvent("change");
    }
    assert.deepEqual(await thresholds(), [39.9, 40, 75]);
    await page.getByLabel("Value 2 from L*").fill("30");
    await page.getByLabel("Value 2 from L*").dispatchEvent("change");
    const cuts = [30, 40, 75];
    assert.deepEqual(await thresholds(), cuts);
    // Each box's range is the core's: between its neighbours.
    assert.deepEqual(await page.getByLabel("Value 3 from L*").evaluate((input) => [input.min, input.max]), ["30.1", "74.9"]);

    const groups = await viewOf(page);
    const mine = coreView(gradient, groups.width, groups.height);
    wasm.tv_pt_groups_set_count(4);
    wasm.tv_pt_groups_set_threshold(1, 40);
    wasm.tv_pt_groups_set_threshold(0, 30);
    wasm.tv_pt_groups_show(1);
    assert.equal(difference(groups, mine.render()), null);
    // Each pixel the grey of its colour's value by the test's own L*, the picture's greys
    // from black to white; pixels a hair from a threshold are left out.
    const greys = [0, 1, 2, 3].map((value) => wasm.tv_pt_groups_grey(value) >>> 0);
    assert.equal(greys[0], 0x000000);
    assert.equal(greys[3], 0xffffff);
    const seen = new Set();
    for (let y = 3; y < groups.height; y += 37) {
      for (let x = 5; x < groups.width; x += 41) {
        const l = lightness(rgbOf(colours, x, y));
        if (cuts.some((cut) => Math.abs(l - cut) < 0.3) || pixelOf(colours, x, y)[3] !== 255) {
          continue;
        }
        const value = cuts.filter((cut) => cut <= l).length;
        const [r, g, b] = rgbOf(groups, x, y);
        assert.equal(((r << 16) | (g << 8) | b) >>> 0, greys[value], `view pixel ${x}, ${y}, L* ${l}`);
        seen.add(value);
      }
    }
    assert.deepEqual([...seen].sort(), [0, 1, 2, 3]);

    // Hovering tells the value of the colour under the pointer as the desktop words it; a
    // click picks the colour, not its grey.
    const spot = (low, high) => {
      for (let y = 10; y < groups.height; y += 10) {
        for (let x = 10; x < groups.width; x += 10) {
          const l = lightness(rgbOf(colours, x, y));
          if (l > low && l < high) {
            return { x, y };
          }
        }
      }
      return assert.fail(`no view pixel of L* ${low} to ${high}`);
    };
    const second = spot(31, 39);
    for (const [{ x, y }, words] of [
      [second, "value 2 of 4, L* 30 to 40"],
      [spot(76, 99), "value 4 of 4, L* 75 to 100"],
    ]) {
      const at = pagePoint(groups, x, y);
      await page.mouse.move(at.x, at.y);
      assert.equal(await page.textContent("#groups-hover"), `Under the pointer: ${words}`);
    }
    const at = pagePoint(groups, second.x, second.y);
    await page.mouse.click(at.x, at.y);
    const pick = (await page.evaluate(() => window.picks)).at(-1);
    assert.equal(pick.rgb, mine.sample(second.x, second.y));
    assert.ok(pick.rgb !== greys[1] && (pick.rgb >>> 16) !== (pick.rgb & 255), `picked ${pick.hex}`);

    // Split evenly again, and the groups off: the colours are back.
    await page.getByRole("button", { name: "Split evenly" }).click();
    assert.deepEqual(await thresholds(), [25, 50, 75]);
    await page.getByLabel("Show the picture in value groups", { exact: false }).uncheck();
    assert.equal(difference(await viewOf(page), colours.data), null);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("laptop: four flat blocks give those four main colours with their shares; one picks on click, and all go onto the mixing sheet in one step", async () => {
  const { page, problems, close } = await openPage(laptop);
  try {
    await openPicture(page, fourBlocks, "blocks.png");
    await openTools(page);
    // Eight asked for at first: the picture has only four.
    const list = page.locator("#main-list button");
    await list.first().waitFor();
    const expected = blocks.map((block, index) => `${hexOf(block.rgb)}, ${[40, 30, 20, 10][index]} % of the picture`);
    assert.equal(await page.getByLabel("Colours", { exact: true }).inputValue(), "8");
    assert.deepEqual(await list.allTextContents(), expected);
    // Fewer asked for than the core's fewest is held to it.
    await page.getByLabel("Colours", { exact: true }).fill("2");
    await page.getByLabel("Colours", { exact: true }).dispatchEvent("change");
    assert.equal(await page.getByLabel("Colours", { exact: true }).inputValue(), "4");
    assert.deepEqual(await list.allTextContents(), expected);

    await list.nth(2).click();
    const pick = (await page.evaluate(() => window.picks)).at(-1);
    assert.deepEqual(pick, { rgb: 0xe0d040, hex: hexOf(blocks[2].rgb), picture: "", x: -1, y: -1 });
    assert.equal(await page.textContent("#picked-hex"), hexOf(blocks[2].rgb));

    await page.getByRole("button", { name: "Put them all on the mixing sheet" }).click();
    await page.locator("#sheet-entries li").nth(3).waitFor();
    assert.deepEqual(
      await page.locator("#sheet-entries .sheet-hex").allTextContents(),
      blocks.map((block) => hexOf(block.rgb)),
    );
    assert.match(await page.textContent("#main-status"), /4 colours of blocks\.png/);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("laptop: the grid's bars lie where the core places its lines after a zoom and a pan, over the view and never in what picks read", async () => {
  const { page, problems, close } = await openPage(laptop);
  try {
    await openPicture(page, gradient, "gradient.png");
    await openTools(page);
    // Off at first.
    assert.equal(await page.isHidden("#grid-overlay"), true);
    await page.getByLabel("Show a grid over the picture").check();
    await page.getByLabel("Columns", { exact: true }).fill("4");
    await page.getByLabel("Columns", { exact: true }).dispatchEvent("change");
    await page.getByLabel("Colour", { exact: true }).selectOption("#ff0000");
    await page.getByLabel("Thickness").fill("3");
    await page.getByLabel("Thickness").dispatchEvent("change");
    // Zoomed in about a point by Ctrl + wheel (at whole CSS pixels, as wheel events are), then
    // dragged; the core under node takes the same steps. The tools' controls are below the
    // picture on a laptop's screen: the picture is brought back into view first.
    await page.locator("#frame").scrollIntoViewIfNeeded();
    let view = await viewOf(page);
    const mine = coreView(gradient, view.width, view.height);
    const at = { x: Math.round(view.box.x) + 301, y: Math.round(view.box.y) + 173 };
    // The view pixel under it as the page works it out (the canvas's whole device pixels over
    // its CSS box).
    const ratio = view.width / view.box.width;
    const point = { x: (at.x - view.box.x) * ratio, y: (at.y - view.box.y) * ratio };
    await page.mouse.move(at.x, at.y);
    await page.keyboard.down("Control");
    for (let step = 0; step < 4; ++step) {
      await page.mouse.wheel(0, -100);
      wasm.tv_ws_step_about(1, point.x, point.y);
    }
    await page.keyboard.up("Control");
    await page.mouse.down();
    await page.mouse.move(at.x - 90, at.y - 50, { steps: 5 });
    await page.mouse.up();
    wasm.tv_ws_pan(Math.round(-90 * ratio), Math.round(-50 * ratio));
    view = await viewOf(page);
    // The view is the picture's pixels alone, as the core draws them without a grid.
    assert.equal(difference(view, mine.render()), null);
    const grid = await canvasOf(page, "grid-overlay");
    assert.deepEqual([grid.width, grid.height], [view.width, view.height]);
    assert.deepEqual([grid.box.x, grid.box.y, grid.box.width, grid.box.height], [view.box.x, view.box.y, view.box.width, view.box.height]);

    // Every overlay pixel red inside the core's bars and clear outside them.
    const bars = [];
    for (let index = 0; index < wasm.tv_pt_grid(0, 4, 3, 100, 3, view.width, view.height); ++index) {
      bars.push([0, 1, 2, 3].map((which) => wasm.tv_pt_grid_bar(index, which)));
    }
    const inBar = (x, y) => bars.some(([left, top, width, height]) => x >= left && x < left + width && y >= top && y < top + height);
    for (let y = 0; y < grid.height; ++y) {
      for (let x = 0; x < grid.width; ++x) {
        const [r, g, b, a] = pixelOf(grid, x, y);
        const want = inBar(x, y) ? [255, 0, 0, 255] : [0, 0, 0, 0];
        if (r !== want[0] || g !== want[1] || b !== want[2] || a !== want[3]) {
          assert.fail(`overlay pixel ${x}, ${y}: ${[r, g, b, a]} against ${want}`);
        }
      }
    }
    // And the bars where the test's own arithmetic puts the inner lines: 1200 / 4 and 800 / 3
    // picture pixels apart, three view pixels thick about the view pixel that holds each.
    const scale = wasm.tv_ws_scale();
    assert.ok(scale > 1, `scale ${scale}`);
    const left = wasm.tv_ws_picture_x(0);
    const top = wasm.tv_ws_picture_y(0);
    const vertical = bars.filter(([, , width]) => width === 3).map(([x]) => x + 1);
    const horizontal = bars.filter(([, , , height]) => height === 3).map(([, y]) => y + 1);
    const own = (lines, origin, size) =>
      lines.map((line) => Math.floor((line - origin) * scale)).filter((pixel) => pixel >= 0 && pixel < size);
    assert.deepEqual(vertical.filter((x) => x > 1 && x < view.width - 2), own([300, 600, 900], left, view.width));
    assert.deepEqual(horizontal.filter((y) => y > 1 && y < view.height - 2), own([800 / 3, 1600 / 3], top, view.height));
    assert.ok(vertical.length + horizontal.length >= 2, `bars ${JSON.stringify(bars)}`);

    // Squares of 250 picture pixels from the top left instead: the vertical bars at 250, 500 …
    await page.getByLabel("Cells").selectOption("squares");
    await page.getByLabel("Side in picture pixels").fill("250");
    await page.getByLabel("Side in picture pixels").dispatchEvent("change");
    const squares = await canvasOf(page, "grid-overlay");
    const row = Math.floor(squares.height / 2) + 3;
    const redColumns = [];
    for (let x = 0; x < squares.width; ++x) {
      if (pixelOf(squares, x, row).join() === "255,0,0,255") {
        redColumns.push(x);
      }
    }
    // Each bar three columns about the view pixel of its line.
    const middles = redColumns.filter((x, i) => redColumns[i - 1] === x - 1 && redColumns[i + 1] === x + 1);
    const insideSquares = own([250, 500, 750, 1000], left, view.width).filter((x) => x > 1 && x < view.width - 2);
    assert.ok(insideSquares.length > 0);
    for (const x of insideSquares) {
      assert.ok(middles.includes(x), `no bar about view column ${x}: ${middles}`);
    }
    await page.getByLabel("Cells").selectOption("cells");

    // A pick on a bar reads the picture under it.
    const [barX] = vertical.filter((x) => x > 1 && x < view.width - 2);
    await page.locator("#frame").scrollIntoViewIfNeeded();
    const on = pagePoint(await viewOf(page), barX, 100);
    await page.mouse.click(on.x, on.y);
    assert.equal((await page.evaluate(() => window.picks)).at(-1).rgb, mine.sample(barX, 100));
    // Off again: nothing over the view.
    await page.getByLabel("Show a grid over the picture").uncheck();
    assert.equal(await page.isHidden("#grid-overlay"), true);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

// Which picture pixel each view pixel of a picture shown pixel for pixel tells, by its colour.
const shownPixel = (view, x, y) => decode(rgbOf(view, x, y));

test("laptop: M mirrors the picture left to right and back; a pick on the left reads the right-hand colour and tells its spot in the picture's own pixels; a zoomed view keeps what was in view", async () => {
  const { page, problems, close } = await openPage(laptop);
  try {
    await openPicture(page, coded, "coded.png");
    await page.locator("#picture").focus();
    await page.keyboard.press("m");
    assert.equal(await page.isChecked("#mirror"), true);
    let view = await viewOf(page);
    for (const [x, y] of [
      [0, 0],
      [20, 50],
      [150, 199],
      [299, 120],
    ]) {
      assert.deepEqual(shownPixel(view, x, y), { x: coded.width - 1 - x, y }, `view pixel ${x}, ${y}`);
    }
    const at = pagePoint(view, 20, 50);
    await page.mouse.click(at.x, at.y);
    let pick = (await page.evaluate(() => window.picks)).at(-1);
    assert.deepEqual([pick.x, pick.y], [coded.width - 1 - 20, 50]);
    assert.deepEqual(decode([pick.rgb >>> 16, (pick.rgb >>> 8) & 255, pick.rgb & 255]), { x: 279, y: 50 });

    // Zoomed in past the view's width, the mirror turns what is in view: each view pixel shows
    // what the one across the view showed.
    for (let step = 0; step < 5; ++step) {
      await page.keyboard.press("+");
    }
    const mirrored = await viewOf(page);
    assert.ok(shownPixel(mirrored, 0, 10).x - shownPixel(mirrored, mirrored.width - 1, 10).x < coded.width - 1, "not zoomed in");
    await page.keyboard.press("m");
    assert.equal(await page.isChecked("#mirror"), false);
    const upright = await viewOf(page);
    let differ = 0;
    for (let y = 0; y < upright.height; y += 7) {
      for (let x = 0; x < upright.width; ++x) {
        differ += rgbOf(mirrored, x, y).join() === rgbOf(upright, upright.width - 1 - x, y).join() ? 0 : 1;
      }
    }
    assert.equal(differ, 0);
    view = upright;
    const back = pagePoint(view, 100, 100);
    await page.mouse.click(back.x, back.y);
    pick = (await page.evaluate(() => window.picks)).at(-1);
    assert.deepEqual({ x: pick.x, y: pick.y }, shownPixel(view, 100, 100));

    // The mirror, from the panel, lasts for the picture opened next.
    await openTools(page);
    await page.getByLabel("Mirrored left to right (M)").check();
    await openPicture(page, coded, "again.png");
    assert.equal(await page.isChecked("#mirror"), true);
    assert.deepEqual(shownPixel(await viewOf(page), 10, 10), { x: coded.width - 11, y: 10 });
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("phone: the photo tools fit the screen with controls a finger can take; a tap on the mirrored picture and on a main colour pick", async () => {
  const { page, problems, close } = await openPage(phone);
  try {
    await openPicture(page, coded, "coded.png");
    await page.getByText("Photo tools", { exact: true }).tap();
    await page.locator("#photo-tools[open] #main-list button").first().waitFor();
    const boxes = await page.evaluate(() =>
      [...document.querySelectorAll("#photo-tools summary, #photo-tools button, #photo-tools select, #photo-tools input[type=number]")]
        .filter((control) => control.offsetParent !== null)
        .map((control) => {
          const box = control.getBoundingClientRect();
          return { name: control.id || control.textContent, left: box.left, right: box.right, height: box.height };
        }),
    );
    assert.ok(boxes.length > 10, JSON.stringify(boxes));
    for (const box of boxes) {
      assert.ok(box.left >= 0 && box.right <= 390, `${box.name} from ${box.left} to ${box.right}`);
      assert.ok(box.height >= 44, `${box.name} ${box.height} high`);
    }
    assert.ok(await page.evaluate(() => document.documentElement.scrollWidth <= 390), "the page scrolls sideways");
    // Only the grid's fields for the cells chosen show.
    assert.deepEqual([await page.isVisible("#grid-columns"), await page.isVisible("#grid-side")], [true, false]);

    await page.getByLabel("Mirrored left to right (M)").tap();
    assert.equal(await page.isChecked("#mirror"), true);
    await page.locator("#frame").scrollIntoViewIfNeeded();
    const view = await viewOf(page);
    const at = pagePoint(view, 30, 60);
    await page.touchscreen.tap(at.x, at.y);
    let pick = (await page.evaluate(() => window.picks)).at(-1);
    assert.deepEqual({ x: pick.x, y: pick.y }, { x: coded.width - 1 - 30, y: 60 });
    assert.deepEqual(decode([pick.rgb >>> 16, (pick.rgb >>> 8) & 255, pick.rgb & 255]), { x: coded.width - 1 - 30, y: 60 });

    const swatch = page.locator("#main-list button").first();
    await swatch.scrollIntoViewIfNeeded();
    const words = await swatch.textContent();
    await swatch.tap();
    pick = (await page.evaluate(() => window.picks)).at(-1);
    assert.equal(words.startsWith(pick.hex), true, `${words} against ${pick.hex}`);
    assert.deepEqual([pick.picture, pick.x, pick.y], ["", -1, -1]);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

test("laptop: the picture stays in the window while the photo tools are used, down to their last control; the phone keeps the mix at the bottom", async () => {
  for (const [device, options] of [
    ["laptop", laptop],
    ["phone", phone],
  ]) {
    const { page, problems, close } = await openPage({ ...options, bypassCSP: true });
    try {
      await page.addScriptTag({ path: axeSource });
      await openPicture(page, gradient, "gradient.png");
      const box = await page.locator("#picture").boundingBox();
      await page.mouse.click(box.x + 40, box.y + 30);
      await openTools(page);
      await page.locator("#main-list button").first().waitFor();
      await page.getByLabel("Show the picture in value groups", { exact: false }).check();
      await page.getByLabel("Show a grid over the picture").check();
      const last = page.locator("#photo-tools :is(button, input, select)").last();
      await last.scrollIntoViewIfNeeded();
      const height = options.viewport.height;
      const lastBox = await last.boundingBox();
      assert.ok(lastBox.y >= 0 && lastBox.y + lastBox.height <= height, `${device}: the last control at ${JSON.stringify(lastBox)}`);
      if (device === "laptop") {
        // The tools did make the page taller than the window: the view had somewhere to go.
        assert.ok(await page.evaluate(() => document.documentElement.scrollHeight > innerHeight + 200));
        const view = await page.locator("#picture").boundingBox();
        assert.ok(view.y >= 0 && view.y + view.height <= height, `the picture at ${JSON.stringify(view)}`);
        assert.ok(view.height >= 300, `the picture ${view.height} high`);
        // A pick there reads the picture pixel under the pointer, where the view now is.
        await page.mouse.click(view.x + 300.5, view.y + 200.5);
        const pick = (await page.evaluate(() => window.picks)).at(-1);
        const perPixel = gradient.width / view.width;
        assert.deepEqual([pick.x, pick.y], [Math.floor(300.5 * perPixel), Math.floor(200.5 * perPixel)]);
        // The column that scrolls is one a keyboard reaches (its controls take the focus).
        assert.deepEqual(await axeViolations(page), []);
      } else {
        const mix = await page.locator("#mix").boundingBox();
        assert.ok(mix.y >= height / 2 && Math.abs(mix.y + mix.height - height) <= 1, `the mix at ${JSON.stringify(mix)}`);
      }
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  }
});

test("no WCAG 2.1 A or AA violation that axe-core finds with every photo tool on, on a laptop and a phone", async () => {
  for (const options of [laptop, phone]) {
    const { page, close } = await openPage({ ...options, bypassCSP: true });
    try {
      await page.addScriptTag({ path: axeSource });
      await openPicture(page, fourBlocks, "blocks.png");
      await openTools(page);
      await page.locator("#main-list button").first().waitFor();
      await page.getByLabel("Show the picture in value groups", { exact: false }).check();
      await page.getByLabel("Show a grid over the picture").check();
      await page.getByLabel("Cells").selectOption("squares");
      await page.getByLabel("Mirrored left to right (M)").check();
      await page.getByLabel("Ring the mixing sheet's colours", { exact: false }).check();
      await page.getByRole("button", { name: "Put them all on the mixing sheet" }).click();
      await page.locator("#frame").scrollIntoViewIfNeeded();
      const box = await page.locator("#picture").boundingBox();
      await page.mouse.move(box.x + 20, box.y + 20);
      assert.deepEqual(await axeViolations(page), []);
    } finally {
      await close();
    }
  }
});

test("core under node: the mirror's reduced views are those of the picture flipped in its file, at an odd width too; the tools' edges", () => {
  // 1001 × 601 of fine detail, reduced about six times in a 160 × 100 view: every level has an
  // odd width, where a level flipped as it is would pair other columns than the flipped
  // picture's own.
  const detailed = {
    width: 1001,
    height: 601,
    colour: (x, y) => [(x * 37 + y * 11) & 255, (x * x + y) & 255, (x ^ y) & 255, 255],
  };
  const flippedInFile = { ...detailed, colour: (x, y) => detailed.colour(detailed.width - 1 - x, y) };
  const [width, height] = [160, 100];
  const expected = coreView(flippedInFile, width, height).render();
  const mine = coreView(detailed, width, height);
  const upright = mine.render();
  const differences = (a, b) => a.reduce((count, byte, i) => count + (byte === b[i] ? 0 : 1), 0);
  wasm.tv_pt_set_mirrored(1, width);
  assert.equal(differences(mine.render(), expected), 0);
  // And back to the upright view.
  wasm.tv_pt_set_mirrored(0, width);
  assert.equal(differences(mine.render(), upright), 0);

  // The counts held to the core's ranges, the thresholds to 0.1 … 99.9 and their neighbours.
  for (const [asked, values] of [
    [1, 2],
    [12, 9],
    [5, 5],
  ]) {
    wasm.tv_pt_groups_set_count(asked);
    assert.equal(wasm.tv_pt_groups_count(), values, `${asked} asked`);
  }
  wasm.tv_pt_groups_set_count(3);
  for (const [index, value, kept] of [
    [0, -5, 0.1],
    [1, 150, 99.9],
    [1, 0.05, 0.2],
    [0, Number.NaN, 0.1],
    [2, 50, 0],
  ]) {
    assert.equal(wasm.tv_pt_groups_set_threshold(index, value), kept, `threshold ${index} set to ${value}`);
  }
  // Without a picture: no main colours, no grid.
  wasm.tv_ws_close();
  assert.equal(wasm.tv_pt_main(8), 0);
  assert.equal(wasm.tv_pt_grid(0, 3, 3, 100, 1, 100, 100), 0);
});

test("laptop: the sheet's colours picked on the picture are ringed at their spots, through the mirror, and not on another picture; R turns them off", async () => {
  const { page, problems, close } = await openPage(laptop);
  try {
    await openPicture(page, coded, "coded.png");
    let view;
    // Two colours picked on the picture and put on the sheet (whose button is below the
    // picture: the picture is brought back into view for each pick).
    for (const [x, y] of [
      [40, 30],
      [200, 120],
    ]) {
      await page.locator("#frame").scrollIntoViewIfNeeded();
      view = await viewOf(page);
      const at = pagePoint(view, x, y);
      await page.mouse.click(at.x, at.y);
      await page.getByRole("button", { name: "Add to sheet" }).click();
    }
    await page.locator("#sheet-entries li").nth(1).waitFor();
    await openTools(page);
    await page.getByLabel("Ring the mixing sheet's colours", { exact: false }).check();
    await page.locator("#frame").scrollIntoViewIfNeeded();
    view = await viewOf(page);
    // A ring 7 pixels about the centre of each spot's pixel (the picture shows pixel for pixel),
    // nothing at its middle.
    const ringed = (overlay, x, y) =>
      [
        [x + 7, y],
        [x - 7, y],
        [x, y + 7],
      ].every(([px, py]) => pixelOf(overlay, px, py)[3] > 0) && pixelOf(overlay, x, y)[3] === 0;
    let overlay = await canvasOf(page, "grid-overlay");
    assert.deepEqual(
      await page.locator("#sheet-entries .sheet-source").allTextContents(),
      ["Picked at 40, 30 of coded.png", "Picked at 200, 120 of coded.png"],
    );
    assert.ok(ringed(overlay, 40, 30) && ringed(overlay, 200, 120), "the spots are not ringed");
    // Mirrored, the rings turn with the picture.
    await page.keyboard.press("m");
    overlay = await canvasOf(page, "grid-overlay");
    assert.ok(ringed(overlay, coded.width - 1 - 40, 30) && ringed(overlay, coded.width - 1 - 200, 120), "the mirrored spots are not ringed");
    assert.equal(ringed(overlay, 40, 30), false);
    await page.keyboard.press("m");
    // Another picture has none of them; R turns the rings off.
    await openPicture(page, coded, "other.png");
    overlay = await canvasOf(page, "grid-overlay");
    assert.equal(
      overlay.data.some((byte, i) => i % 4 === 3 && byte > 0),
      false,
    );
    await page.locator("#picture").focus();
    await page.keyboard.press("r");
    assert.equal(await page.isChecked("#sheet-marks"), false);
    assert.equal(await page.isHidden("#grid-overlay"), true);
    assert.deepEqual(problems, []);
  } finally {
    await close();
  }
});

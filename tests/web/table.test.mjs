// The palette table in Debian's Chromium: a 100,000-line palette, of which only the rows in
// view are on the page, each as the core works it out, at each step of the quality; the table
// brought into sight when it opens; the keys that scroll it; a phone's stacked rows; the
// downloads as tintavo-mix writes them.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  axeSource,
  axeViolations,
  launch,
  openPage as openSitePage,
  serve,
  waitUntil,
} from "./browser-harness.mjs";
import { loadCore } from "./core-harness.mjs";

const core = await loadCore();
let server;
let browser;

before(async () => {
  server = await serve();
  browser = await launch({ viewport: { width: 1366, height: 768 } });
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

// 100,000 colours, every tenth thousand line not a colour, names of any script.
const kLines = 100_000;
const large = (() => {
  const lines = ["GIMP Palette", "Name: large"];
  for (let i = 0; i < kLines; ++i) {
    lines.push(
      i % 10_000 === 5
        ? "12 34"
        : `${(i * 7) % 256} ${(i >> 4) % 256} ${(i * 13) % 256}\tcolour ${i} ${i % 3 === 0 ? "ocre jaune" : "黄土"}`,
    );
  }
  return Buffer.from(`${lines.join("\n")}\n`);
})();
const entries = core.readPalette(large);
const colours = entries.filter((entry) => entry.kind === "color");

// The recipe's lines as the table shows them: tintavo-mix's, but for the heading and indent.
const expectedLines = (color, quality) =>
  core
    .recipe(color >>> 16, (color >>> 8) & 0xff, color & 0xff, quality)
    .paintLines.map((line) => `${line}\n`)
    .join("");

const openPage = (context = browser.context) => openSitePage(context, server.url);

async function openLarge(page) {
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open palette file" }).click();
  await (
    await chooser
  ).setFiles({ name: "large.gpl", mimeType: "text/plain", buffer: large });
  await page.locator("#table tbody tr").first().waitFor();
}

// The rows on the page: their place (aria-rowindex, 2 for the first colour), colour, name, hex
// and recipe lines; and whether they are all within the scrolled box's view.
function shownRows(page) {
  return page.evaluate(() => {
    const box = document.querySelector(".table-scroll").getBoundingClientRect();
    const rows = [...document.querySelectorAll("#table tbody tr")];
    return {
      rows: rows.map((row) => ({
        index: Number(row.getAttribute("aria-rowindex")) - 2,
        color: getComputedStyle(row.querySelector(".swatch")).backgroundColor,
        name: row.cells[1].textContent,
        hex: row.cells[2].textContent,
        lines: row.querySelector("pre").textContent,
      })),
      visible: rows.filter((row) => {
        const at = row.getBoundingClientRect();
        return at.bottom > box.top && at.top < box.bottom;
      }).length,
      rowCount: Number(
        document.getElementById("table").getAttribute("aria-rowcount"),
      ),
    };
  });
}

const rgbOf = (color) =>
  `rgb(${color >>> 16}, ${(color >>> 8) & 0xff}, ${color & 0xff})`;

// The rows shown are the file's, in order and without a gap, each as the core gives it, and
// the ones in view are among them.
function checkRows(shown, quality) {
  assert.equal(shown.rowCount, colours.length + 1);
  assert.ok(
    shown.rows.length > 0 && shown.rows.length <= shown.visible + 8,
    `${shown.rows.length} rows for ${shown.visible} in view`,
  );
  shown.rows.forEach((row, i) => {
    assert.equal(row.index, shown.rows[0].index + i);
    const colour = colours[row.index];
    assert.deepEqual(row, {
      index: row.index,
      color: rgbOf(colour.color),
      name: colour.name,
      hex: core.hexText(
        colour.color >>> 16,
        (colour.color >>> 8) & 0xff,
        colour.color & 0xff,
      ),
      lines: expectedLines(colour.color, quality),
    });
  });
}

// On a phone the rows are taller than the browser lays out at 100,000 of them: the table
// scrolls through them in proportion.
for (const [device, options] of [
  ["a laptop", { viewport: { width: 1366, height: 768 } }],
  [
    "a phone",
    {
      viewport: { width: 390, height: 844 },
      hasTouch: true,
      isMobile: true,
      deviceScaleFactor: 3,
    },
  ],
]) {
  test(`a 100,000-line palette on ${device}: only the rows in view on the page, as the core gives them, wherever it is scrolled, and by the keys`, async () => {
    const { context, close } = await launch(options);
    try {
      const { page, problems } = await openPage(context);
      await openLarge(page);
      checkRows(await shownRows(page), 10);
      // Opened below the fold, the table is brought into sight: its title and first rows.
      const sight = await page.evaluate(() => ({
        title: document.getElementById("table-title").getBoundingClientRect()
          .top,
        firstRow: document
          .querySelector("#table tbody tr")
          .getBoundingClientRect().bottom,
        window: innerHeight,
      }));
      assert.ok(
        sight.title >= 0 && sight.firstRow <= sight.window,
        `the table's title at ${sight.title} and its first row's end at ${sight.firstRow} in a window of ${sight.window}`,
      );
      assert.equal(
        await page.locator("#table-errors li").first().textContent(),
        `${entries.find((entry) => entry.kind === "error").line}: ${entries.find((entry) => entry.kind === "error").message}`,
      );

      // Scrolled to the middle and to the end: the rows there, and the last colour last.
      const scroll = (to) =>
        page.evaluate((to) => {
          const box = document.querySelector(".table-scroll");
          box.scrollTop =
            to === "end" ? box.scrollHeight : box.scrollHeight * to;
        }, to);
      await scroll(0.5);
      await waitUntil(
        page,
        () =>
          document.getElementById("table").dataset.quality === "10" &&
          document
            .querySelector("#table tbody tr")
            .getAttribute("aria-rowindex") > 1000,
      );
      const middle = await shownRows(page);
      checkRows(middle, 10);
      assert.ok(
        Math.abs(middle.rows[0].index - colours.length / 2) < 50,
        `row ${middle.rows[0].index} at the middle`,
      );
      await scroll("end");
      await waitUntil(
        page,
        (last) =>
          document
            .querySelector("#table tbody tr:last-child")
            .getAttribute("aria-rowindex") === last,
        String(colours.length + 1),
      );
      await waitUntil(
        page,
        () => document.getElementById("table").dataset.quality === "10",
      );
      const end = await shownRows(page);
      checkRows(end, 10);
      assert.equal(end.rows.at(-1).index, colours.length - 1);
      const lastBox = await page
        .locator("#table tbody tr:last-child")
        .boundingBox();
      const scrollBox = await page.locator(".table-scroll").boundingBox();
      assert.ok(
        lastBox.y + lastBox.height <= scrollBox.y + scrollBox.height + 1,
        "the last row is in view",
      );

      // The keys: Home goes back to the first row, Page Down a view on.
      await page.locator(".table-scroll").focus();
      await page.keyboard.press("Home");
      // (The keys scroll smoothly; Chromium drops a key's scroll that comes right as a smooth
      // scroll ends, in any box, so the test waits for it to settle.)
      await waitUntil(
        page,
        () =>
          document.querySelector(".table-scroll").scrollTop === 0 &&
          document
            .querySelector("#table tbody tr")
            .getAttribute("aria-rowindex") === "2" &&
          document.getElementById("table").dataset.quality === "10",
      );
      await page.waitForTimeout(500);
      await page.keyboard.press("PageDown");
      await page.keyboard.press("PageDown");
      await waitUntil(
        page,
        () =>
          Number(
            document
              .querySelector("#table tbody tr")
              .getAttribute("aria-rowindex"),
          ) > 2 && document.getElementById("table").dataset.quality === "10",
      );
      checkRows(await shownRows(page), 10);
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  });
}

// (How long a step takes, and the long tasks on the page's thread meanwhile, are measured by
// bench/web_table.mjs.)
test("a 100,000-line palette's quality stepped by the slider: after each step the rows in view, and only they, at the new quality; a drag answered for its last step", async () => {
  const { page, problems } = await openPage();
  await openLarge(page);
  // Each step as the slider's keys make it, until every row in view shows the new quality.
  for (let quality = 11; quality <= 40; ++quality) {
    await page.evaluate(
      (quality) =>
        new Promise((resolve) => {
          const table = document.getElementById("table");
          const slider = document.getElementById("quality");
          const observer = new MutationObserver(() => {
            if (table.dataset.quality === String(quality)) {
              observer.disconnect();
              resolve();
            }
          });
          observer.observe(table, {
            attributes: true,
            attributeFilter: ["data-quality"],
          });
          slider.value = String(quality);
          slider.dispatchEvent(new Event("input", { bubbles: true }));
        }),
      quality,
    );
    checkRows(await shownRows(page), quality);
  }
  // Dragged: many steps at once, answered for the last.
  for (const quality of ["60", "70", "80", "90", "100"]) {
    await page.getByLabel("Quality").fill(quality);
  }
  await waitUntil(
    page,
    () => document.getElementById("table").dataset.quality === "100",
  );
  checkRows(await shownRows(page), 100);
  assert.deepEqual(problems, []);
  await page.close();
});

test(
  "the downloads hold every colour of the file as tintavo-mix writes them",
  { skip: !process.env.TINTAVO_MIX && "TINTAVO_MIX is not set" },
  async () => {
    const { page, problems } = await openPage();
    await openLarge(page);
    await page.getByLabel("Quality").fill("37");
    const folder = mkdtempSync(path.join(os.tmpdir(), "tintavo-table-"));
    try {
      const file = path.join(folder, "large.gpl");
      writeFileSync(file, large);
      for (const [button, name, flag] of [
        ["Download CSV", "large.csv", "--csv"],
        ["Download JSON Lines", "large.jsonl", "--json"],
      ]) {
        const downloading = page.waitForEvent("download");
        await page.getByRole("button", { name: button }).click();
        const download = await downloading;
        assert.equal(download.suggestedFilename(), name);
        // tintavo-mix tells the bad lines on its standard error, and ends with a status for them.
        let expected;
        try {
          expected = execFileSync(
            process.env.TINTAVO_MIX,
            [flag, "--quality", "37", file],
            { maxBuffer: 1 << 28, stdio: ["ignore", "pipe", "ignore"] },
          );
        } catch (error) {
          expected = error.stdout;
        }
        assert.ok(expected.length > kLines * 20);
        assert.ok(
          readFileSync(await download.path()).equals(expected),
          `${name} differs from tintavo-mix ${flag}`,
        );
      }
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
    assert.deepEqual(problems, []);
    await page.close();
  },
);

test("a phone: the rows stacked, the recipe readable without sideways scrolling; axe-core finds nothing on a laptop or a phone", async () => {
  for (const options of [
    {
      viewport: { width: 390, height: 844 },
      hasTouch: true,
      isMobile: true,
      deviceScaleFactor: 3,
    },
    { viewport: { width: 1366, height: 768 } },
  ]) {
    const { context, close } = await launch({ ...options, bypassCSP: true });
    try {
      const { page, problems } = await openPage(context);
      await openLarge(page);
      await page.locator("#table-section").scrollIntoViewIfNeeded();
      const layout = await page.evaluate(() => {
        const scroller = document.querySelector(".table-scroll");
        const row = document.querySelector("#table tbody tr");
        const pre = row.querySelector("pre");
        const swatch = row.querySelector(".swatch").getBoundingClientRect();
        return {
          page: [
            document.documentElement.scrollWidth,
            document.documentElement.clientWidth,
          ],
          box: [scroller.scrollWidth, scroller.clientWidth],
          recipe: pre.getBoundingClientRect().toJSON(),
          recipeText: [
            pre.scrollWidth,
            pre.clientWidth,
            pre.scrollHeight,
            pre.clientHeight,
          ],
          swatchBottom: swatch.bottom,
          rowRight: row.getBoundingClientRect().right,
        };
      });
      assert.ok(
        layout.page[0] <= layout.page[1],
        `the page is ${layout.page[0]} wide in ${layout.page[1]}`,
      );
      assert.ok(
        layout.box[0] <= layout.box[1],
        `the table is ${layout.box[0]} wide in its box of ${layout.box[1]}`,
      );
      assert.ok(
        layout.recipe.right <= options.viewport.width,
        `the recipe ends at ${layout.recipe.right}`,
      );
      assert.ok(
        layout.recipeText[0] <= layout.recipeText[1] &&
          layout.recipeText[2] <= layout.recipeText[3],
        "the recipe's text is cut off",
      );
      if (options.isMobile) {
        // Stacked: the recipe under the swatch, across the row.
        assert.ok(
          layout.recipe.top >= layout.swatchBottom,
          "the recipe is beside the swatch, not under it",
        );
        assert.ok(layout.recipe.width > options.viewport.width / 2);
      }
      await page.addScriptTag({ path: axeSource });
      assert.deepEqual(await axeViolations(page), []);
      assert.deepEqual(problems, []);
    } finally {
      await close();
    }
  }
});

// The mixing sheet in Debian's Chromium: colours added from the page's picks (the palette's
// and a picture's, with its name and spot), renamed, removed, reordered by buttons, keys and
// taps, undone and redone; its .gpl as the desktop saves it, and its real-paint recipes and
// CSV from the Paints panel's tubes as tintavo-mix --paints prints them for that file (the real
// tintavo-mix, TINTAVO_MIX); a GIMP palette and a Krita palette opened as the sheet, after the
// desktop's question about unsaved changes; kept over a reload, a damaged kept sheet told
// once; printed alone; axe-core clean.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";

import {
  axeSource,
  axeViolations,
  laptop,
  launch,
  makePicture,
  openPage as openSitePage,
  phone,
  serve,
  waitUntil,
  zipped,
} from "./browser-harness.mjs";
import { loadCore } from "./core-harness.mjs";

const core = await loadCore();

// A browser of its own for each test (the sheet is kept in its profile), and the site served.
async function session(options, body) {
  const server = await serve();
  const { context, close } = await launch({ ...options, bypassCSP: true });
  try {
    await body(context, server.url);
  } finally {
    await close();
    await server.stop();
  }
}

// Every pick the page tells, as the sheet hears it, in window.picks.
const openPage = (context, url) => openSitePage(context, url, { picks: true });

// Clicks (or taps) the point at a share of the figure's frame's width and height (the palette
// or the picture shown in it); returns what the page tells of the pick.
async function pick(page, across, down, tap = false) {
  const figure = page.locator("#frame");
  // The point to the middle of the window: the figure may be taller than it.
  await figure.evaluate((node, down) => {
    const box = node.getBoundingClientRect();
    window.scrollBy(0, box.top + box.height * down - window.innerHeight / 2);
  }, down);
  const box = await figure.boundingBox();
  const count = await page.evaluate(() => window.picks.length);
  const [x, y] = [box.x + box.width * across, box.y + box.height * down];
  await (tap ? page.touchscreen.tap(x, y) : page.mouse.click(x, y));
  await waitUntil(page, (count) => window.picks.length > count, count);
  return page.evaluate(() => window.picks.at(-1));
}

// The sheet as shown: each colour's name, hex, spot line and recipe lines.
function shownSheet(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll("#sheet-entries li")].map((item) => ({
      name: item.querySelector("input").value,
      hex: item.querySelector(".sheet-hex").textContent,
      source: item.querySelector(".sheet-source")?.textContent ?? "",
      lines: item.querySelector("pre").textContent,
    })),
  );
}

const hexOf = (rgb) => core.hexText(rgb >>> 16, (rgb >>> 8) & 0xff, rgb & 0xff);
const linesOf = (rgb, quality) =>
  core
    .recipe(rgb >>> 16, (rgb >>> 8) & 0xff, rgb & 0xff, quality)
    .paintLines.map((line) => `${line}\n`)
    .join("");
// A colour as the sheet should show it.
const entry = (rgb, quality, name = hexOf(rgb), source = "") => ({
  name,
  hex: hexOf(rgb),
  source,
  lines: linesOf(rgb, quality),
});

const button = (page, name) => page.getByRole("button", { name, exact: true });

// Two colours picked on the palette and one on a picture on the sheet; returns them as the
// sheet should show them at quality 10, and the picture's pick.
async function fillSheet(page, tap = false) {
  const add = button(page, "Add to sheet");
  const first = await pick(page, 0.3, 0.2, tap);
  await add.click();
  const second = await pick(page, 0.6, 0.5, tap);
  await add.click();
  // A pick on a picture as the page tells it (its picture view's pick is held to the core by
  // workspace.test.mjs).
  const third = {
    rgb: 0x145ab4,
    hex: "#145AB4",
    picture: "dots.png",
    x: 45,
    y: 20,
  };
  await page.evaluate(
    (detail) =>
      document.dispatchEvent(new CustomEvent("tintavo:picked", { detail })),
    third,
  );
  await add.click();
  const spot = `Picked at ${third.x}, ${third.y} of dots.png`;
  const expected = [
    entry(first.rgb, 10),
    entry(second.rgb, 10),
    entry(third.rgb, 10, undefined, spot),
  ];
  await waitUntil(
    page,
    () => document.querySelectorAll("#sheet-entries li").length === 3,
  );
  assert.deepEqual(await shownSheet(page), expected);
  return { expected, third };
}

test("add, rename, remove and reorder by buttons and keys, undo and redo, each as the core's sheet does it", async () => {
  await session(laptop, async (context, url) => {
    const { page, problems } = await openPage(context, url);
    assert.equal(
      await button(page, "Add to sheet").isDisabled(),
      true,
      "nothing picked yet",
    );
    const { expected } = await fillSheet(page);
    const [a, b, c] = expected;

    // Renamed: the core keeps a name on one line, without spaces at its ends.
    const name = page.getByLabel("Name of colour 1");
    await name.fill("  Evening\tsky   glow ");
    await name.press("Enter");
    const renamed = { ...a, name: "Evening sky glow" };
    await waitUntil(
      page,
      () =>
        document.querySelector("#sheet-entries input").value ===
        "Evening sky glow",
    );
    assert.deepEqual(await shownSheet(page), [renamed, b, c]);

    // Moved by the buttons, which keep the focus on the colour moved.
    await page.getByRole("button", { name: "Move colour 3 up" }).click();
    assert.deepEqual(await shownSheet(page), [renamed, c, b]);
    assert.equal(
      await page.evaluate(() =>
        document.activeElement.getAttribute("aria-label"),
      ),
      "Move colour 2 up",
    );
    // By the keys: Alt+Up on a colour's name, then Alt+Down, then Delete on its button.
    await page.getByLabel("Name of colour 2").press("Alt+ArrowUp");
    assert.deepEqual(await shownSheet(page), [c, renamed, b]);
    assert.equal(
      await page.evaluate(() =>
        document.activeElement.getAttribute("aria-label"),
      ),
      "Name of colour 1",
    );
    await page.keyboard.press("Alt+ArrowDown");
    assert.deepEqual(await shownSheet(page), [renamed, c, b]);
    await page.getByRole("button", { name: "Remove colour 1" }).focus();
    await page.keyboard.press("Delete");
    assert.deepEqual(await shownSheet(page), [c, b]);
    await page.getByRole("button", { name: "Remove colour 2" }).click();
    assert.deepEqual(await shownSheet(page), [c]);

    // Undone step by step, back to the three as added, and redone.
    const history = [
      [c, b],
      [renamed, c, b],
      [c, renamed, b],
      [renamed, c, b],
      [renamed, b, c],
      [a, b, c],
    ];
    for (const [i, state] of history.entries()) {
      if (i % 2 === 0) {
        await button(page, "Undo").click();
      } else {
        await page.locator("#sheet-entries button:enabled").first().focus();
        await page.keyboard.press("Control+z");
      }
      assert.deepEqual(await shownSheet(page), state, `after undo ${i + 1}`);
    }
    await page.locator("#sheet-entries button:enabled").first().focus();
    await page.keyboard.press("Control+Shift+z");
    assert.deepEqual(await shownSheet(page), [renamed, b, c]);
    await button(page, "Redo").click();
    assert.deepEqual(await shownSheet(page), [renamed, c, b]);

    // The recipes follow the quality slider.
    await page.getByLabel("Quality").fill("64");
    assert.deepEqual(
      await shownSheet(page),
      [renamed, c, b].map((shown) => ({
        ...shown,
        lines: linesOf(parseInt(shown.hex.slice(1), 16), 64),
      })),
    );
    // A on the palette adds the colour picked last, here by the keys.
    await page.locator("#figure").focus();
    const count = await page.evaluate(() => window.picks.length);
    await page.keyboard.press("Enter");
    await waitUntil(page, (count) => window.picks.length > count, count);
    const keyed = await page.evaluate(() => window.picks.at(-1));
    await page.keyboard.press("a");
    assert.deepEqual((await shownSheet(page)).at(-1), entry(keyed.rgb, 64));
    assert.equal((await shownSheet(page)).length, 4);
    assert.deepEqual(problems, []);
  });
});

// The real-paint recipe of each colour as the sheet shows it (its heading, its lines and the
// mixture's swatch).
async function shownPaints(page) {
  await waitUntil(
    page,
    () =>
      document.querySelector("#sheet-entries .sheet-paints [aria-busy]") ===
      null,
  );
  return page.evaluate(() =>
    [...document.querySelectorAll("#sheet-entries .sheet-paints")].map(
      (block) => ({
        title: block.querySelector(".sheet-paints-title").textContent,
        lines: block.querySelector("pre").textContent,
        swatch: getComputedStyle(block.querySelector(".swatch"))
          .backgroundColor,
      }),
    ),
  );
}

// The acrylics' tubes, as the Paints panel lists them.
const acrylics = core
  .paintSets()
  .find((set) => set.name === "acrylics")
  .tubes.map((tube) => tube.name);

test(
  "the .gpl as the desktop saves it; the real-paint recipes and the CSV from the Paints panel's tubes as tintavo-mix --paints prints them for that file",
  { skip: !process.env.TINTAVO_MIX && "TINTAVO_MIX is not set" },
  async () => {
    await session(laptop, async (context, url) => {
      const { page, problems } = await openPage(context, url);
      // The painter's tubes: the acrylics but their first two, at most 2 a recipe.
      await page.getByLabel("Tubes a recipe").selectOption("2");
      const boxes = page.locator("#tubes input");
      await boxes.nth(0).uncheck();
      await boxes.nth(1).uncheck();
      const kept = acrylics.slice(2);
      const { expected, third } = await fillSheet(page);
      // Names a spreadsheet would take for a formula, with quotes, and of other scripts.
      for (const [i, name] of ['=SUM(A1) "x"', "ocre jaune — 黄土"].entries()) {
        await page.getByLabel(`Name of colour ${i + 1}`).fill(name);
        await page.getByLabel(`Name of colour ${i + 1}`).press("Enter");
      }
      await page.getByLabel("Quality").fill("37");
      const rgb = (hex) =>
        [1, 3, 5]
          .map((at) =>
            String(parseInt(hex.slice(at, at + 2), 16)).padStart(3, " "),
          )
          .join(" ");
      const gpl = [
        "GIMP Palette",
        "Name: dots",
        "Columns: 3",
        "# Mixing sheet from Tintavo: R G B and the colour's name",
        `${rgb(expected[0].hex)}\t=SUM(A1) "x"`,
        `${rgb(expected[1].hex)}\tocre jaune — 黄土`,
        `# picked at ${third.x}, ${third.y} of dots.png`,
        `${rgb(expected[2].hex)}\t${expected[2].hex}`,
        "",
      ].join("\n");

      const folder = mkdtempSync(path.join(os.tmpdir(), "tintavo-sheet-"));
      try {
        const save = async (name) => {
          const downloading = page.waitForEvent("download");
          await button(page, name).click();
          return downloading;
        };
        const saved = await save("Save as .gpl");
        assert.equal(saved.suggestedFilename(), "dots.gpl");
        assert.equal(readFileSync(await saved.path(), "utf8"), gpl);
        const file = path.join(folder, "dots.gpl");
        writeFileSync(file, gpl);
        const exported = await save("Export CSV");
        assert.equal(exported.suggestedFilename(), "dots.csv");
        const paints = [
          "--paints",
          `acrylics:${kept.join(",")}`,
          "--max-tubes",
          "2",
          "--quality",
          "37",
        ];
        const csv = execFileSync(process.env.TINTAVO_MIX, [
          "--csv",
          ...paints,
          file,
        ]);
        assert.ok(
          readFileSync(await exported.path()).equals(csv),
          `the CSV differs from tintavo-mix's:\n${csv}\n${readFileSync(await exported.path())}`,
        );
        assert.match(csv.toString(), /"'=SUM\(A1\) ""x"""/);
        assert.match(csv.toString().split("\r\n")[0], /,paint_set,tube_1,/);

        // Each colour's real-paint recipe as the desktop's sheet shows it: a tube a line, then
        // the mixture, the same recipe as tintavo-mix's text form gives on one line.
        const shown = await shownPaints(page);
        assert.equal(shown.length, 3);
        for (const [i, block] of shown.entries()) {
          const channels = [1, 3, 5].map((at) =>
            String(parseInt(expected[i].hex.slice(at, at + 2), 16)),
          );
          const text = execFileSync(process.env.TINTAVO_MIX, [
            ...paints,
            ...channels,
          ]).toString();
          const lines = block.lines.split("\n");
          assert.equal(lines.pop(), "");
          const mixture = lines.pop();
          assert.ok(lines.length >= 1 && lines.length <= 2, block.lines);
          assert.equal(
            `  ${lines.join(", ")} ${mixture}`,
            text.split("\n")[1],
            `colour ${i + 1}`,
          );
          assert.equal(block.title, "From acrylics at quality 37");
          const predicted = mixture.match(/#([0-9A-F]{6})/)[1];
          assert.equal(
            block.swatch,
            `rgb(${[0, 2, 4].map((at) => parseInt(predicted.slice(at, at + 2), 16)).join(", ")})`,
          );
        }
        // Another set changes them at once.
        await page.selectOption("#paint-set", "historical-oils");
        await waitUntil(page, () =>
          [...document.querySelectorAll(".sheet-paints-title")].every(
            (title) =>
              title.textContent === "From historical-oils at quality 37",
          ),
        );
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
      assert.deepEqual(problems, []);
    });
  },
);

test("a tube of one's own goes into the CSV by a name a spreadsheet takes as text, in one field", async () => {
  await session(laptop, async (context, url) => {
    const { page, problems } = await openPage(context, url);
    await page.getByLabel("Tubes a recipe").selectOption("1");
    await page.locator("#own-tube summary").click();
    await page.fill("#own-name", '=Sienna, "mine"');
    await page.fill("#own-masstone", "#3B7A57");
    await page.fill("#own-tint", "#C4DCCB");
    await page.click("#own-add");
    await page.evaluate(() =>
      document.dispatchEvent(
        new CustomEvent("tintavo:picked", {
          detail: { rgb: 0x3b7a57, hex: "#3B7A57", picture: "", x: 0, y: 0 },
        }),
      ),
    );
    await button(page, "Add to sheet").click();
    const [shown] = await shownPaints(page);
    assert.match(shown.lines, /^10 parts Sienna mine\n→ /);
    const downloading = page.waitForEvent("download");
    await button(page, "Export CSV").click();
    const [header, record] = readFileSync(
      await (await downloading).path(),
      "utf8",
    ).split("\r\n");
    const fields = record.split(",");
    assert.equal(fields.length, header.split(",").length);
    assert.equal(fields[header.split(",").indexOf("tube_1")], "Sienna mine");
    assert.deepEqual(problems, []);
  });
});


// A Krita palette: RGB, Lab, a CMYK swatch the reader passes over, and a grey in a group.
const kpl = zipped({
  mimetype: "krita/x-colorset",
  "colorset.xml":
    '<?xml version="1.0" encoding="UTF-8"?>\n<ColorSet version="1.0" name="Studio" columns="4">\n' +
    ' <ColorSetEntry name="Cadmium" id="1" spot="false" bitdepth="U8"><RGB r="0.890196" g="0.2" b="0.05" space="sRGB"/></ColorSetEntry>\n' +
    ' <ColorSetEntry name="Sky (Lab)" id="2" spot="false" bitdepth="F32"><Lab L="70" a="-10" b="-30" space="Lab"/></ColorSetEntry>\n' +
    ' <ColorSetEntry name="Press" id="3" spot="false" bitdepth="U8"><CMYK c="0.1" m="0.9" y="0.2" k="0" space="FOGRA"/></ColorSetEntry>\n' +
    ' <Group name="Greys">\n' +
    '  <ColorSetEntry name="Mid grey" id="4" spot="false" bitdepth="U8"><Gray g="0.5" space="Gray"/></ColorSetEntry>\n' +
    " </Group>\n</ColorSet>\n",
});

const sunset = [
  "GIMP Palette",
  "Name: Sunset",
  "Columns: 2",
  "# picked at 12, 40 of beach.jpg",
  "200 100  50\tBurnt orange",
  " 10  20  30\tNight",
  "",
].join("\n");

test(
  "Open… takes a GIMP palette and a Krita palette as the sheet, with nothing to undo, after the desktop's question about unsaved changes",
  { skip: !process.env.TINTAVO_MIX && "TINTAVO_MIX is not set" },
  async () => {
    await session(laptop, async (context, url) => {
      const { page, problems } = await openPage(context, url);
      const { expected } = await fillSheet(page);
      const question = page.getByRole("dialog", {
        name: "Save changes to the mixing sheet?",
      });
      let chosen = 0;
      page.on("filechooser", () => (chosen += 1));
      // Opens `file` through Open… (answering the question with `answer`, when one is asked).
      const open = async (file, answer) => {
        const chooser = page.waitForEvent("filechooser");
        await button(page, "Open…").click();
        if (answer) {
          await question.waitFor();
          await button(page, answer).click();
        }
        await (await chooser).setFiles(file);
      };
      const offered = async () => {
        const downloading = page.waitForEvent("download");
        await button(page, "Save as .gpl").click();
        return downloading;
      };

      // Cancel keeps the sheet and asks for no file.
      await button(page, "Open…").click();
      await question.waitFor();
      await button(page, "Cancel").click();
      await question.waitFor({ state: "hidden" });
      assert.deepEqual(await shownSheet(page), expected);
      assert.equal(chosen, 0);

      // Discard: the GIMP palette is the sheet, its names and spots as the file gives them,
      // nothing to undo, and saved again under its own name.
      await open(
        {
          name: "sunset.gpl",
          mimeType: "text/plain",
          buffer: Buffer.from(sunset),
        },
        "Discard",
      );
      const opened = [
        entry(0xc86432, 10, "Burnt orange", "Picked at 12, 40 of beach.jpg"),
        entry(0x0a141e, 10, "Night"),
      ];
      await waitUntil(
        page,
        () =>
          document.querySelector("#sheet-entries input")?.value ===
          "Burnt orange",
      );
      assert.deepEqual(await shownSheet(page), opened);
      assert.equal(await page.textContent("#sheet-message"), "");
      assert.equal(await button(page, "Undo").isDisabled(), true);
      assert.equal((await offered()).suggestedFilename(), "sunset.gpl");
      // Its name stays over a reload.
      await page.reload();
      await page.waitForSelector("html[data-ready]");
      await waitUntil(
        page,
        () => document.querySelectorAll("#sheet-entries li").length === 2,
      );
      assert.equal((await offered()).suggestedFilename(), "sunset.gpl");

      // Not changed since: no question. A file that is no palette gets one message, and the
      // sheet stays.
      await open({
        name: "notes.json",
        mimeType: "application/json",
        buffer: Buffer.from('{"colours": []}'),
      });
      await waitUntil(
        page,
        () => document.getElementById("sheet-message").textContent !== "",
      );
      assert.equal(
        await page.textContent("#sheet-message"),
        "Could not open “notes.json”. This is not a palette file (it looks like JSON).",
      );
      assert.deepEqual(await shownSheet(page), opened);

      // Changed, and the change kept over a reload: Save first downloads the sheet as it is,
      // then the Krita palette (read by the containers' module) is the sheet, as tintavo-mix
      // reads it, the swatch it passes over told; without a file of its own.
      await page.getByLabel("Name of colour 2").fill("Midnight");
      await page.getByLabel("Name of colour 2").press("Enter");
      await page.reload();
      await page.waitForSelector("html[data-ready]");
      await waitUntil(
        page,
        () => document.querySelectorAll("#sheet-entries li").length === 2,
      );
      const saving = page.waitForEvent("download");
      await open({ name: "studio.kpl", mimeType: "", buffer: kpl }, "Save");
      const saved = await saving;
      assert.equal(saved.suggestedFilename(), "sunset.gpl");
      assert.equal(
        readFileSync(await saved.path(), "utf8"),
        [
          "GIMP Palette",
          "Name: sunset",
          "Columns: 2",
          "# Mixing sheet from Tintavo: R G B and the colour's name",
          "# picked at 12, 40 of beach.jpg",
          "200 100  50\tBurnt orange",
          " 10  20  30\tMidnight",
          "",
        ].join("\n"),
      );
      await waitUntil(
        page,
        () =>
          document.querySelector("#sheet-entries input")?.value === "Cadmium",
      );
      const folder = mkdtempSync(path.join(os.tmpdir(), "tintavo-sheet-"));
      try {
        const file = path.join(folder, "studio.kpl");
        writeFileSync(file, kpl);
        // It reads the colours, and tells of the swatch passed over by its status.
        const run = spawnSync(process.env.TINTAVO_MIX, ["--json", file], {
          encoding: "utf8",
        });
        const [, line, reason] = run.stderr.match(/studio\.kpl:(\d+): (.*)\n$/);
        assert.match(reason, /^swatch 'Press' is CMYK/);
        const mixed = run.stdout
          .trim()
          .split("\n")
          .map((line) => JSON.parse(line));
        assert.equal(mixed.length, 3);
        assert.deepEqual(
          await shownSheet(page),
          mixed.map((colour) =>
            entry(parseInt(colour.color.hex.slice(1), 16), 10, colour.name),
          ),
        );
        // That swatch told as the desktop's sheet tells a line left out.
        assert.equal(
          await page.textContent("#sheet-message"),
          `Not all of “studio.kpl” was taken into the sheet. Line ${line}: ${reason}`,
        );
      } finally {
        rmSync(folder, { recursive: true, force: true });
      }
      assert.equal(await button(page, "Undo").isDisabled(), true);
      assert.equal((await offered()).suggestedFilename(), "Mixing sheet.gpl");

      // What was kept beside the sheet no longer reads: the sheet is not known to be saved,
      // and Open… asks first.
      await page.evaluate(() => localStorage.setItem("tintavo-sheet-file", "{not JSON"));
      await page.reload();
      await page.waitForSelector("html[data-ready]");
      await waitUntil(page, () => document.querySelectorAll("#sheet-entries li").length === 3);
      await button(page, "Open…").click();
      await question.waitFor();
      await button(page, "Cancel").click();
      await question.waitFor({ state: "hidden" });
      assert.equal(await page.evaluate(() => document.querySelectorAll("#sheet-entries li").length), 3);
      assert.deepEqual(problems, []);
    });
  },
);

test("kept over a reload with where each colour was picked; a damaged kept sheet is told once and kept until the sheet changes", async () => {
  await session(laptop, async (context, url) => {
    const { page, problems } = await openPage(context, url);
    const { expected } = await fillSheet(page);
    await page.reload();
    await page.waitForSelector("html[data-ready]");
    await waitUntil(
      page,
      () => document.querySelectorAll("#sheet-entries li").length === 3,
    );
    assert.deepEqual(await shownSheet(page), expected);
    assert.equal(await page.textContent("#sheet-message"), "");

    // A sheet of 1000 colours, the most it holds, reads back whole; one more is refused.
    const full = [
      "GIMP Palette",
      "Name: full",
      ...Array.from(
        { length: 1000 },
        (_, i) => `${i % 256} ${i >> 8} 9\tc${i}`,
      ),
      "",
    ].join("\n");
    for (const [stored, reason] of [
      [
        "GIMP Palette\n1 2 3\tone\n12 34\n",
        /^The mixing sheet kept in this browser is damaged and was not opened: Line 3: .+ It is kept as it is until a colour is added or a file is opened as the sheet\.$/,
      ],
      [
        '{"colours": []}',
        /^The mixing sheet kept in this browser is damaged and was not opened: This is not a palette file \(it looks like JSON\)\. It is kept/,
      ],
      [
        "#112233\n",
        /^The mixing sheet kept in this browser is damaged and was not opened: It is not a GIMP palette\. It is kept/,
      ],
      [full, null],
    ]) {
      await page.evaluate(
        (stored) => localStorage.setItem("tintavo-sheet", stored),
        stored,
      );
      await page.reload();
      await page.waitForSelector("html[data-ready]");
      await page.evaluate(() => {
        window.picks = [];
        document.addEventListener("tintavo:picked", (event) =>
          window.picks.push(event.detail),
        );
      });
      await waitUntil(
        page,
        () =>
          document.getElementById("sheet-add") &&
          document.getElementById("sheet-empty"),
      );
      if (reason) {
        await waitUntil(
          page,
          () => document.getElementById("sheet-message").textContent !== "",
        );
        assert.match(await page.textContent("#sheet-message"), reason);
        assert.deepEqual(await shownSheet(page), []);
        assert.equal(
          await page.evaluate(() => localStorage.getItem("tintavo-sheet")),
          stored,
          "the damaged text is kept",
        );
      } else {
        await waitUntil(
          page,
          () => document.querySelectorAll("#sheet-entries li").length === 1000,
        );
        assert.equal(await page.textContent("#sheet-message"), "");
      }
    }
    const added = await pick(page, 0.4, 0.4);
    await button(page, "Add to sheet").click();
    assert.equal(
      await page.textContent("#sheet-message"),
      "The mixing sheet holds 1000 colours, the most it keeps: remove one to add another.",
    );
    await page.getByRole("button", { name: "Remove colour 1000" }).click();
    await button(page, "Add to sheet").click();
    assert.equal((await shownSheet(page)).at(-1).hex, hexOf(added.rgb));
    assert.match(
      await page.evaluate(() => localStorage.getItem("tintavo-sheet")),
      new RegExp(`\\tc998\\n.*\\t${hexOf(added.rgb)}\\n$`),
    );
    assert.deepEqual(problems, []);
  });
});

// A picture made by the test: a gradient in red across and green down, so that a pick's
// colour tells where it was taken; larger than either view, which fits it smaller (a
// picture smaller than the view is shown one to one, beside white).
const made = {
  width: 1600,
  height: 1000,
  colour: (x, y) => [(x * 255) / 1599, (y * 255) / 999, 90, 255],
};

// The core's view of `picture` in a view of width × height pixels under node, as the page's
// picture view fits it: the sample at view pixel (x, y) and the picture pixel there.
function coreSample(picture, width, height, x, y, side) {
  const { exports: wasm, memory } = core.raw();
  const band = wasm.tv_ws_open(picture.width, picture.height);
  assert.notEqual(band, 0);
  const rows = wasm.tv_ws_band_rows();
  for (let top = 0; top < picture.height; top += rows) {
    const bytes = new Uint8Array(memory.buffer, band, 4 * picture.width * rows);
    for (let row = top; row < Math.min(top + rows, picture.height); ++row) {
      for (let column = 0; column < picture.width; ++column) {
        bytes.set(
          picture.colour(column, row).map(Math.floor),
          4 * ((row - top) * picture.width + column),
        );
      }
    }
    wasm.tv_ws_band(top, Math.min(rows, picture.height - top));
  }
  assert.equal(wasm.tv_ws_ready(width, height), 1);
  wasm.tv_ws_set_value_view(0);
  const [vx, vy] = [Math.floor(x), Math.floor(y)];
  return {
    rgb: wasm.tv_ws_sample(vx, vy, side),
    x: wasm.tv_ws_pixel_at(vx, vy, 0),
    y: wasm.tv_ws_pixel_at(vx, vy, 1),
  };
}

test("a pick on a picture, clicked on a laptop and tapped on a phone, goes on the sheet: the core's sample there, and where it was picked", async () => {
  for (const options of [laptop, phone]) {
    await session(options, async (context, url) => {
      const { page, problems } = await openPage(context, url);
      const tap = options === phone;
      const bytes = await makePicture(
        page,
        made.width,
        made.height,
        made.colour,
      );
      const chooser = page.waitForEvent("filechooser");
      await page.getByRole("button", { name: "Open picture" }).click();
      await (
        await chooser
      ).setFiles({ name: "made.png", mimeType: "image/png", buffer: bytes });
      await page.getByRole("img", { name: "Picture: made.png" }).waitFor();
      // The sample as large as the page offers it, so that its average is the core's too.
      await page.selectOption("#sample-size", "5");
      for (const [across, down] of [
        [0.3, 0.6],
        [0.8, 0.25],
      ]) {
        // The point to the middle of the window, then the view as it lies there.
        const view = await page.evaluate((down) => {
          const canvas = document.getElementById("picture");
          const shown = canvas.getBoundingClientRect();
          window.scrollBy(
            0,
            shown.top + shown.height * down - window.innerHeight / 2,
          );
          const box = canvas.getBoundingClientRect();
          return {
            width: canvas.width,
            height: canvas.height,
            box: box.toJSON(),
          };
        }, down);
        const at = {
          x: view.box.x + view.box.width * across,
          y: view.box.y + view.box.height * down,
        };
        const count = await page.evaluate(() => window.picks.length);
        await (tap
          ? page.touchscreen.tap(at.x, at.y)
          : page.mouse.click(at.x, at.y));
        await waitUntil(page, (count) => window.picks.length > count, count);
        const ratio = view.width / view.box.width;
        const expected = coreSample(
          made,
          view.width,
          view.height,
          (at.x - view.box.x) * ratio,
          (at.y - view.box.y) * ratio,
          5,
        );
        assert.ok(expected.rgb >= 0 && expected.x >= 0);
        const add = button(page, "Add to sheet");
        await (tap ? add.tap() : add.click());
        await waitUntil(
          page,
          (hex) =>
            document.querySelector("#sheet-entries li:last-child .sheet-hex")
              ?.textContent === hex,
          hexOf(expected.rgb),
        );
        assert.deepEqual(
          (await shownSheet(page)).at(-1),
          entry(
            expected.rgb,
            10,
            undefined,
            `Picked at ${expected.x}, ${expected.y} of made.png`,
          ),
        );
        assert.equal(
          await page
            .locator("#sheet-entries li:last-child .sheet-head .swatch")
            .evaluate((swatch) => getComputedStyle(swatch).backgroundColor),
          `rgb(${expected.rgb >>> 16}, ${(expected.rgb >>> 8) & 0xff}, ${expected.rgb & 0xff})`,
        );
      }
      assert.equal((await shownSheet(page)).length, 2);
      assert.deepEqual(problems, []);
    });
  }
});

test("on a phone by taps; printed alone, without its buttons; axe-core finds nothing on a phone or a laptop", async () => {
  for (const options of [phone, laptop]) {
    await session(options, async (context, url) => {
      const { page, problems } = await openPage(context, url);
      const tap = options === phone;
      const { expected } = await fillSheet(page, tap);
      for (const control of await page
        .locator("#sheet button:visible, #sheet input:not([type=file])")
        .all()) {
        const box = await control.boundingBox();
        assert.ok(
          box.height >= 44 && box.width >= 44,
          `${(await control.getAttribute("aria-label")) ?? (await control.textContent())} is ${box.width} × ${box.height}`,
        );
      }
      const widths = await page.evaluate(() => [
        document.documentElement.scrollWidth,
        document.documentElement.clientWidth,
      ]);
      assert.ok(
        widths[0] <= widths[1],
        `the page is ${widths[0]} wide in ${widths[1]}`,
      );
      const moveUp = page.getByRole("button", { name: "Move colour 2 up" });
      await (tap ? moveUp.tap() : moveUp.click());
      assert.deepEqual(await shownSheet(page), [
        expected[1],
        expected[0],
        expected[2],
      ]);

      await page.addScriptTag({ path: axeSource });
      assert.deepEqual(await axeViolations(page), []);
      // The question Open… asks first about the unsaved sheet; Escape answers Cancel.
      await button(page, "Open…").click();
      const question = page.getByRole("dialog", {
        name: "Save changes to the mixing sheet?",
      });
      await question.waitFor();
      assert.deepEqual(await axeViolations(page), []);
      await page.keyboard.press("Escape");
      await question.waitFor({ state: "hidden" });
      assert.equal((await shownSheet(page)).length, 3);

      // Printed: the sheet alone, each colour with its name, spot and recipe, no buttons.
      await page.emulateMedia({ media: "print" });
      assert.deepEqual(
        await page.evaluate(() => ({
          shown: [
            ...document.querySelectorAll(
              "header, .stage, .panel, #sheet, #sheet-entries li pre, .sheet-source, .sheet-name",
            ),
          ]
            .filter((node) => node.checkVisibility())
            .map((node) => node.id || node.className || node.tagName),
          buttons: [...document.querySelectorAll("button")].filter((node) =>
            node.checkVisibility(),
          ).length,
        })),
        {
          shown: [
            "sheet",
            "sheet-name",
            "PRE",
            "PRE",
            "sheet-name",
            "PRE",
            "PRE",
            "sheet-name",
            "sheet-source",
            "PRE",
            "PRE",
          ],
          buttons: 0,
        },
      );
      await page.emulateMedia({ media: "screen" });
      // The page's button calls the browser's printing.
      await page.evaluate(() => {
        window.printed = 0;
        window.print = () => (window.printed += 1);
      });
      await button(page, "Print").click();
      assert.equal(await page.evaluate(() => window.printed), 1);
      assert.deepEqual(problems, []);
    });
  }
});

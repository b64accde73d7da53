// Krita's, Procreate's and LibreOffice's palettes in the page, read by the containers' module
// (web/wasm/Containers.cpp): each table as tintavo-mix --json prints it for the same file,
// damaged and oversized files refused with tintavo-mix's message, a container told by its
// content whatever its name, and the module kept for offline use before it was ever fetched.
// TINTAVO_MIX names the native tintavo-mix.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";

import { defineContainerModule, dropFiles, launch, openPage as openSitePage, serve, waitUntil, zipped } from "./browser-harness.mjs";
import { loadCore } from "./core-harness.mjs";

const mix = process.env.TINTAVO_MIX;
if (!mix) {
  throw new Error("TINTAVO_MIX is not set");
}
const folder = mkdtempSync(path.join(os.tmpdir(), "tintavo-containers-"));


const channel = (i, which) => (i * [37, 91, 53][which] + which * 60) % 256;
const hex = (i) => `#${[0, 1, 2].map((which) => channel(i, which).toString(16).padStart(2, "0")).join("")}`;

// LibreOffice: more than one 64 KiB piece of XML, names beyond ASCII and XML's escapes.
const socColours = Array.from({ length: 2500 }, (_, i) => `  <draw:color draw:name="Couleur ${i} — été &amp; ciel" draw:color="${hex(i)}"/>`);
const soc = Buffer.from(
  '<?xml version="1.0" encoding="UTF-8"?>\n' +
    '<office:color-table xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' +
    'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0">\n' +
    `${socColours.join("\n")}\n</office:color-table>\n`,
);

// Krita: RGB in sRGB (numbers as C's strtod reads them), Lab, grey, and a CMYK swatch that is
// named and passed over; in a group.
const kritaXml =
  '<?xml version="1.0" encoding="UTF-8"?>\n<ColorSet version="1.0" name="Studio" columns="4">\n' +
  ' <ColorSetEntry name="Cadmium" id="1" spot="false" bitdepth="U8"><RGB r="0.890196" g="2E-1" b=" 0.05" space="sRGB"/></ColorSetEntry>\n' +
  ' <ColorSetEntry name="Sky (Lab)" id="2" spot="false" bitdepth="F32"><Lab L="70" a="-10" b="-30" space="Lab"/></ColorSetEntry>\n' +
  ' <ColorSetEntry name="Press" id="3" spot="false" bitdepth="U8"><CMYK c="0.1" m="0.9" y="0.2" k="0" space="FOGRA"/></ColorSetEntry>\n' +
  ' <Group name="Greys">\n' +
  '  <ColorSetEntry name="Mid grey" id="4" spot="false" bitdepth="U8"><Gray g="0.5" space="Gray"/></ColorSetEntry>\n' +
  " </Group>\n</ColorSet>\n";
const kpl = zipped({ mimetype: "krita/x-colorset", "colorset.xml": kritaXml, "profiles.xml": "<Profiles/>" });

// Procreate: HSB fractions, an empty place (null) among them.
const procreate = JSON.stringify([
  {
    name: "Garden",
    swatches: [
      { hue: 0.33, saturation: 0.6, brightness: 0.5, alpha: 1, colorSpace: 0 },
      null,
      { hue: 0.95, saturation: 0.25, brightness: 0.9, alpha: 1, colorSpace: 0 },
      { hue: 0.6, saturation: 1, brightness: 0.35, alpha: 1, colorSpace: 0 },
    ],
  },
]);
const swatches = zipped({ "Swatches.json": procreate });

// tintavo-mix's answer for `bytes` saved as `name`: its JSON lines, its messages, its status.
function mixAnswer(name, bytes, quality) {
  const file = path.join(folder, name);
  writeFileSync(file, bytes);
  const run = spawnSync(mix, ["--json", "--quality", String(quality), file], { encoding: "utf8" });
  return { json: run.stdout, messages: run.stderr.split("\n").filter(Boolean).map((line) => line.replace(`tintavo-mix: ${file}`, name)), status: run.status };
}

let server;
let browser;

before(async () => {
  server = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await server?.stop();
  rmSync(folder, { recursive: true, force: true });
});

// The containers' module under node: every entry of a file, a colour as "#RRGGBB NAME", and the
// lines that are not colours as the page lists them: the module's lines and reasons handed to
// the core's table, which words them as tintavo-mix does after the file's name ("12: REASON",
// or "swatch 3 ...: skipped" in a palette counted in swatches).
const containerModule = await WebAssembly.compile(readFileSync(path.join(process.env.TINTAVO_WEB_SITE ?? "", "tintavo-containers.wasm")));
defineContainerModule();
process.env.TINTAVO_WASM ??= path.join(process.env.TINTAVO_WEB_SITE ?? "", "tintavo.wasm");
const { exports: table, memory: tableMemory } = (await loadCore()).raw();
function tableMessages(counting, bad) {
  const text = (pointer) => {
    const bytes = new Uint8Array(tableMemory.buffer);
    return Buffer.from(bytes.subarray(pointer, bytes.indexOf(0, pointer))).toString("utf8");
  };
  table.tv_table_begin(counting);
  for (const { line, reason } of bad) {
    const pointer = table.tv_alloc(reason.length);
    new Uint8Array(tableMemory.buffer).set(reason, pointer);
    table.tv_table_add_bad(line, pointer, reason.length);
    table.tv_free(pointer);
  }
  const messages = [];
  for (let i = 0, count = table.tv_table_bad_count(); i < count; ++i) {
    messages.push(text(table.tv_table_bad_text(i)));
  }
  const notShown = text(table.tv_table_not_shown());
  return notShown === "" ? messages : [...messages, notShown];
}
async function moduleEntries(bytes) {
  const wasm = await globalThis.startContainerModule(containerModule);
  const memory = wasm.memory;
  const text = (pointer, length) => Buffer.from(new Uint8Array(memory.buffer, pointer, length)).toString("utf8");
  const pointer = wasm.tv_alloc(bytes.length);
  new Uint8Array(memory.buffer, pointer, bytes.length).set(bytes);
  wasm.tv_palette_file_open(pointer, bytes.length);
  const colours = [];
  const bad = [];
  let notPalette = [];
  for (let kind; (kind = wasm.tv_palette_file_next()) !== 0; ) {
    const said = text(wasm.tv_entry_text(), wasm.tv_entry_text_length());
    if (kind === 1) {
      colours.push(`#${(wasm.tv_entry_color() >>> 0).toString(16).padStart(6, "0").toUpperCase()} ${said}`);
    } else if (kind === 2) {
      bad.push({ line: wasm.tv_entry_line(), reason: new Uint8Array(memory.buffer, wasm.tv_entry_text(), wasm.tv_entry_text_length()).slice() });
    } else {
      notPalette = [`not a palette file (${said})`];
    }
  }
  return { colours, messages: [...tableMessages(wasm.tv_palette_file_counting(), bad), ...notPalette] };
}

// The same from tintavo-mix's answer for the file.
function mixEntries(name, bytes) {
  const answer = mixAnswer(name, bytes, 10);
  const colours = answer.json
    .split("\n")
    .filter(Boolean)
    .map((line) => JSON.parse(line))
    .map((colour) => `${colour.color.hex} ${colour.name ?? ""}`);
  // Each message after the file's name and the colon (and space) after it, as the page lists it.
  return { colours, messages: answer.messages.map((line) => line.slice(name.length).replace(/^: ?/, "")) };
}

test("the module reads edge cases as tintavo-mix does: numbers, encodings, entities, Procreate's forms", async () => {
  const kritaWith = (r) =>
    zipped({
      "colorset.xml":
        '<?xml version="1.0" encoding="UTF-8"?>\n<ColorSet version="1.0" name="N" columns="1">\n' +
        ` <ColorSetEntry name="Edge" id="1" spot="false" bitdepth="U8"><RGB r="${r}" g="0.25" b="0.75" space="sRGB"/></ColorSetEntry>\n` +
        "</ColorSet>\n",
    });
  const soc = (encoding, name) =>
    Buffer.concat([
      Buffer.from(
        `<?xml version="1.0" encoding="${encoding}"?>\n<office:color-table xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ` +
          'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0">\n<draw:color draw:name="',
      ),
      name,
      Buffer.from('" draw:color="#12ab9f"/>\n</office:color-table>\n'),
    ]);
  const procreateOf = (json) => zipped({ "Swatches.json": json });
  const cases = [
    // Numbers as C's strtod reads them, and what it does not.
    ...["0.5", " 0.5", "5e-1", ".5", "5.", "0x1p-1", "0X.8P0", "1e400", "1e-400", "inf", "+0.5", "-0.5", "0.5x", "", " ", "nan", "0x", "1e", "0.5 "].map(
      (r) => [`r=${r}.kpl`, kritaWith(r)],
    ),
    // Encodings libxml2 reads without iconv, with and without a byte-order mark, and CR LF.
    ["latin-1.soc", soc("ISO-8859-1", Buffer.from([0x63, 0x61, 0x66, 0xe9]))],
    ["latin-2.soc", soc("ISO-8859-2", Buffer.from([0xb1, 0xe6]))],
    ["ascii.soc", soc("US-ASCII", Buffer.from("plain"))],
    ["utf-16.soc", Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(soc("UTF-16", Buffer.from("été")).toString("utf8"), "utf16le")])],
    ["crlf.soc", Buffer.from(soc("UTF-8", Buffer.from("a")).toString("utf8").replaceAll("\n", "\r\n"))],
    // An entity: declared or not, never expanded.
    [
      "entity.soc",
      Buffer.from(
        '<?xml version="1.0"?>\n<!DOCTYPE t [<!ENTITY e "x">]>\n<office:color-table xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0">' +
          '<draw:color draw:name="&e;" draw:color="#000000"/></office:color-table>\n',
      ),
    ],
    // Procreate: a list of palettes, values out of range, escapes, another colour space, a
    // swatch without its brightness, nesting deeper than the parser takes.
    ["many.swatches", procreateOf('[{"name":"A","swatches":[{"hue":0.1,"saturation":0.5,"brightness":0.5},null]},{"name":"B","swatches":[{"hue":2,"saturation":-1,"brightness":1e400}]}]')],
    [
      "escapes.swatches",
      procreateOf('{"name":"\\u00e9t\\u00e9","swatches":[{"hue":0.5,"saturation":0.25,"brightness":0.75,"colorSpace":1},{"hue":0.5,"saturation":0.25},{"hue":0.5,"saturation":0.25,"brightness":0.75}]}'),
    ],
    ["deep.swatches", procreateOf(`${"[".repeat(5000)}${"]".repeat(5000)}`)],
  ];
  for (const [name, bytes] of cases) {
    assert.deepEqual(await moduleEntries(bytes), mixEntries(name, bytes), name);
  }
});

const openPage = (context = browser.context, url = server.url) => openSitePage(context, url);

async function choosePalette(page, name, bytes, mimeType = "application/octet-stream") {
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Open palette file" }).click();
  await (await chooser).setFiles({ name, mimeType, buffer: bytes });
}

// The table's every colour as the page's JSON Lines download holds it.
async function downloadedJson(page) {
  const downloading = page.waitForEvent("download");
  await page.getByRole("button", { name: "Download JSON Lines" }).click();
  return readFileSync(await (await downloading).path(), "utf8");
}

test("a .soc, a .kpl and a .swatches give the tables tintavo-mix --json prints for them", async () => {
  const { page, problems } = await openPage();
  const requested = [];
  page.on("request", (request) => requested.push(new URL(request.url()).pathname));
  // The first palette and the page come without the containers' worker and module.
  assert.ok(!requested.some((name) => name.includes("containers")), requested.join(" "));
  for (const quality of [10, 55]) {
    await page.getByLabel("Quality").fill(String(quality));
    for (const [name, bytes] of [
      ["studio.soc", soc],
      ["studio.kpl", kpl],
      ["garden.swatches", swatches],
    ]) {
      const expected = mixAnswer(name, bytes, quality);
      assert.ok(expected.json.length > 0, expected.messages.join("\n"));
      await choosePalette(page, name, bytes);
      await waitUntil(page, (wanted) => document.getElementById("table-title").textContent === wanted, name);
      assert.equal(await downloadedJson(page), expected.json, `${name} at quality ${quality}`);
      // The first row as shown: the name and the colour tintavo-mix gives.
      const first = JSON.parse(expected.json.split("\n")[0]);
      const row = page.locator("#table tbody tr").first();
      assert.equal(await row.locator("td").nth(1).textContent(), first.name ?? "");
      assert.equal(await row.locator("td").nth(2).textContent(), first.color.hex);
      // The swatches passed over (Krita's CMYK) are listed as tintavo-mix reports them, but for
      // the file's name before each.
      const skipped = await page.locator("#table-errors li").allTextContents();
      assert.deepEqual(skipped, expected.messages.map((line) => line.replace(`${name}:`, "")));
      assert.equal(await page.textContent("#message"), "");
    }
  }
  assert.equal(requested.filter((name) => name.endsWith("containers.wasm")).length, 1, requested.join(" "));
  assert.deepEqual(problems, []);
  await page.close();
});

// Adobe's swatch files, big-endian, with UTF-16 names: a Photoshop .aco of version 1 (entries of
// a colour space and four 16-bit values), and an .ase of colour blocks (a name, a model, floats).
const be16 = (value) => Buffer.from([(value >> 8) & 0xff, value & 0xff]);
const be32 = (value) => Buffer.concat([be16(value >>> 16), be16(value & 0xffff)]);
const aco = (spaces) => Buffer.concat([be16(1), be16(spaces.length), ...spaces.map((space) => Buffer.concat([be16(space), be16(0xffff), be16(0x8000), be16(0), be16(0)]))]);
function ase(swatches) {
  const blocks = swatches.map(([name, model, values]) => {
    const floats = values.map((value) => {
      const bytes = Buffer.alloc(4);
      bytes.writeFloatBE(value);
      return bytes;
    });
    const utf16 = Buffer.concat([...[...name].map((c) => be16(c.charCodeAt(0))), be16(0)]);
    const data = Buffer.concat([be16(name.length + 1), utf16, Buffer.from(model), ...floats, be16(2)]);
    return Buffer.concat([be16(1), be32(data.length), data]);
  });
  return Buffer.concat([Buffer.from("ASEF"), be16(1), be16(0), be32(swatches.length), ...blocks]);
}

test("lines and swatches passed over are listed as tintavo-mix words them, those past the first counted as it does", async () => {
  const { page, problems } = await openPage();
  const cmyk = (i) => [`Press ${i}`, "CMYK", [0.1, 0.2, 0.3, 0.4]];
  const cases = [
    // Counted in swatches: read by the table's own reader, and by the containers' module.
    ["few.aco", aco([0, 2, 0, 7])],
    ["many.aco", aco([0, ...Array(24).fill(2)])],
    ["studio.ase", ase([["Orange", "RGB ", [1, 0.5, 0]], cmyk(1), ["Ink", "XYZ ", [0.1, 0.2, 0.3]], ["Grey", "Gray", [0.5]]])],
    ["many.ase", ase([["Orange", "RGB ", [1, 0.5, 0]], ...Array.from({ length: 23 }, (_, i) => cmyk(i))])],
    [
      "many.swatches",
      zipped({
        "Swatches.json": JSON.stringify({
          name: "Many",
          swatches: [{ hue: 0.1, saturation: 0.5, brightness: 0.5 }, ...Array(22).fill({ hue: 0.5, saturation: 0.25 })],
        }),
      }),
    ],
    // Counted in lines, in a text palette and in Krita's.
    ["many.gpl", Buffer.from(`GIMP Palette\n10 20 30 Fine\n${"300 0 0 Bad\n".repeat(23)}`)],
    ["studio.kpl", kpl],
  ];
  for (const [name, bytes] of cases) {
    const expected = mixAnswer(name, bytes, 10);
    assert.ok(expected.json.length > 0 && expected.messages.length > 0, `${name}: ${expected.messages.join("\n")}`);
    await choosePalette(page, name, bytes);
    await waitUntil(page, (wanted) => document.getElementById("table-title").textContent === wanted, name);
    // Under the file's name, as tintavo-mix words it after the name and its colon.
    const listed = await page.locator("#table-errors li").allTextContents();
    assert.deepEqual(listed, expected.messages.map((line) => line.slice(name.length).replace(/^: ?/, "")), name);
    assert.equal(await downloadedJson(page), expected.json, name);
  }
  assert.deepEqual(problems, []);
  await page.close();
});

test("damaged and oversized containers get tintavo-mix's one message, and the table shown stays", async () => {
  const { page, problems } = await openPage();
  await choosePalette(page, "studio.kpl", kpl);
  await waitUntil(page, () => document.getElementById("table-title").textContent === "studio.kpl");
  const rows = await page.locator("#table tbody tr").count();
  const cases = [
    ["cut.kpl", kpl.subarray(0, kpl.length - 30)], // the directory at the end lost
    ["cut.soc", soc.subarray(0, 300)],
    ["broken.swatches", zipped({ "Swatches.json": procreate.slice(0, 40) })],
    ["nothing.kpl", zipped({ "readme.txt": "no palette here" })],
    // 20 MiB of JSON in a ZIP of some kilobytes: refused once past the bound, not unpacked.
    ["huge.swatches", zipped({ "Swatches.json": `[{"swatches":[${" ".repeat(20 << 20)}]}]` })],
    // No palette, read by the table's own worker: its table stays too.
    ["notes.txt", Buffer.from('{"colours": ["#102030"]}\n')],
  ];
  for (const [name, bytes] of cases) {
    const expected = mixAnswer(name, bytes, 10);
    assert.notEqual(expected.status, 0, name);
    assert.equal(expected.messages.length, 1, expected.messages.join("\n"));
    await choosePalette(page, name, bytes);
    await waitUntil(page, (wanted) => document.getElementById("message").textContent.includes(wanted), name);
    assert.equal(await page.textContent("#message"), expected.messages[0]);
    assert.equal(await page.textContent("#table-title"), "studio.kpl");
    assert.equal(await page.locator("#table tbody tr").count(), rows);
  }
  // The table shown still has its colours: a new quality works their recipes out again.
  const recipe = await page.locator("#table tbody tr pre").first().textContent();
  await page.getByLabel("Quality").fill("90");
  await waitUntil(page, () => document.getElementById("table").dataset.quality === "90");
  assert.notEqual(await page.locator("#table tbody tr pre").first().textContent(), recipe);
  assert.equal(await page.locator("#table tbody tr").count(), rows);
  // The module reads on after every refusal.
  await choosePalette(page, "garden.swatches", swatches);
  await waitUntil(page, () => document.getElementById("table-title").textContent === "garden.swatches");
  assert.deepEqual(problems, []);
  await page.close();
});

test("a container dropped under any name is read as a palette, told by its content; SVG stays a picture", async () => {
  const { page, problems } = await openPage();
  await dropFiles(page, [["Krita palette", "", kpl]]);
  await waitUntil(page, () => document.getElementById("table-title").textContent === "Krita palette");
  assert.equal(await downloadedJson(page), mixAnswer("Krita palette", kpl, 10).json);
  assert.equal(await page.textContent("#message"), "");

  // SVG is XML too, but the core names it as a picture format: it gets the pictures' message,
  // under its name or none, and the table stays.
  const svg = Buffer.from('<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>\n');
  for (const [name, type] of [
    ["logo.svg", "image/svg+xml"],
    ["logo", ""],
  ]) {
    await dropFiles(page, [[name, type, svg]]);
    await waitUntil(page, (wanted) => document.getElementById("message").textContent.startsWith(wanted), `${name}:`);
    assert.match(await page.textContent("#message"), /^logo(\.svg)?: this picture is in the SVG format/);
    assert.equal(await page.textContent("#table-title"), "Krita palette");
  }
  assert.deepEqual(problems, []);
  await page.close();
});

test("offline, the containers' module comes from what the service worker kept at install", async () => {
  const own = await serve();
  const { context, close } = await launch();
  try {
    const { page, problems } = await openPage(context, own.url);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) {
        await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
      }
    });
    await own.stop();
    await page.reload();
    await page.waitForSelector("html[data-ready]");
    await choosePalette(page, "studio.soc", soc);
    await waitUntil(page, () => document.getElementById("table-title").textContent === "studio.soc");
    assert.equal(await downloadedJson(page), mixAnswer("studio.soc", soc, 10).json);
    assert.deepEqual(problems, []);
  } finally {
    await close();
    await own.stop();
  }
});

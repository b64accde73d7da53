// Builds the static site: node build.mjs --wasm PATH --figure PATH --containers PATH --out DIR
// The page's script bundled and minified by esbuild (after TypeScript's check), with the
// palette figure's WebAssembly module inside it, and the script of its worker; the page with
// its styles, its manifest and icons, the core's WebAssembly module, the containers' module
// (the palette files in ZIPs and XML, fetched only when one is opened), and the service worker
// with the list of files to keep offline and a version made from their contents.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

import * as esbuild from "esbuild";

const here = path.dirname(fileURLToPath(import.meta.url));
const { values } = parseArgs({
  options: { wasm: { type: "string" }, figure: { type: "string" }, containers: { type: "string" }, out: { type: "string" } },
});
if (!values.wasm || !values.figure || !values.containers || !values.out) {
  console.error("usage: node build.mjs --wasm PATH --figure PATH --containers PATH --out DIR");
  process.exit(2);
}
const out = path.resolve(values.out);

execFileSync(process.execPath, [path.join(here, "node_modules/typescript/bin/tsc"), "-p", here], { stdio: "inherit" });

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
await esbuild.build({
  entryPoints: [path.join(here, "src/main.ts")],
  bundle: true,
  minify: true,
  format: "esm",
  target: ["es2022"],
  outfile: path.join(out, "tintavo.js"),
  logLevel: "warning",
  // The figure's module goes inside the script (a few kilobytes), so that the first palette
  // needs no request of its own and is drawn as soon as the script runs.
  define: { TINTAVO_FIGURE_MODULE: JSON.stringify(readFileSync(values.figure).toString("base64")) },
});
// The worker that searches the painter's paints (a classic worker script, which every browser
// starts; the page hands it the core's compiled module).
await esbuild.build({
  entryPoints: [path.join(here, "src/worker.ts")],
  bundle: true,
  minify: true,
  format: "iife",
  target: ["es2022"],
  outfile: path.join(out, "tintavo-worker.js"),
  logLevel: "warning",
});
// The palette table's worker, which reads palette files and works out their rows' recipes.
await esbuild.build({
  entryPoints: [path.join(here, "src/tableWorker.ts")],
  bundle: true,
  minify: true,
  format: "iife",
  target: ["es2022"],
  outfile: path.join(out, "tintavo-table-worker.js"),
  logLevel: "warning",
});
// The containers' worker, which reads Krita's, Procreate's and LibreOffice's palettes with
// the containers' module below, fetched when the first such file is opened.
await esbuild.build({
  entryPoints: [path.join(here, "src/containersWorker.ts")],
  bundle: true,
  minify: true,
  format: "iife",
  target: ["es2022"],
  outfile: path.join(out, "tintavo-containers-worker.js"),
  logLevel: "warning",
});
copyFileSync(values.wasm, path.join(out, "tintavo.wasm"));
copyFileSync(values.containers, path.join(out, "tintavo-containers.wasm"));
// The styles go into the page itself: one request fewer before the first palette shows. The
// Content-Security-Policy admits that one style element by its hash, and no other.
// The palette table's, the mixing sheet's and the photo tools' styles, linked from the page beside tintavo.css,
// go into the same element.
const ownStyles = ["table.css", "sheet.css", "phototools.css"];
const styles = ["tintavo.css", ...ownStyles].map((name) => readFileSync(path.join(here, name), "utf8")).join("\n");
const stylesHash = createHash("sha256").update(styles).digest("base64");
// The page's indents go (a line end stays wherever there was white space, so nothing renders
// otherwise: the page has no text of its own in a pre element).
const page = readFileSync(path.join(here, "index.html"), "utf8").replace(/\n\s+/g, "\n");
const stylesLink = '<link rel="stylesheet" href="tintavo.css" />';
if (!page.includes(stylesLink) || !page.includes("style-src 'self'")) {
  console.error("index.html: its stylesheet link or its style-src is not as build.mjs expects");
  process.exit(1);
}
writeFileSync(
  path.join(out, "index.html"),
  ownStyles
    .reduce((text, name) => text.replace(`<link rel="stylesheet" href="${name}" />\n`, ""), page)
    .replace(stylesLink, () => `<style>${styles}</style>`).replace("style-src 'self'", `style-src 'sha256-${stylesHash}'`),
);
// The manifest without its indents, and the service worker below minified: fewer bytes to
// download.
writeFileSync(path.join(out, "manifest.webmanifest"), JSON.stringify(JSON.parse(readFileSync(path.join(here, "manifest.webmanifest"), "utf8"))));
for (const name of ["tintavo.svg", "tintavo-48.png"]) {
  copyFileSync(path.join(here, "../resources/icons", name), path.join(out, name));
}
// The app's icons for launchers and home screens, rendered from tintavo.svg by
// tools/make_web_icons.py and kept in icons/.
for (const name of readdirSync(path.join(here, "icons"))) {
  copyFileSync(path.join(here, "icons", name), path.join(out, name));
}

const files = readdirSync(out).sort();
const hash = createHash("sha256");
for (const name of files) {
  hash.update(name).update(readFileSync(path.join(out, name)));
}
const worker = readFileSync(path.join(here, "sw.js"), "utf8")
  .replace("__TINTAVO_VERSION__", `tintavo-${hash.digest("hex").slice(0, 16)}`)
  .replace("__TINTAVO_FILES__", JSON.stringify(["./", ...files]));
writeFileSync(path.join(out, "sw.js"), (await esbuild.transform(worker, { minify: true, target: "es2022" })).code);
console.log(`built ${out}`);

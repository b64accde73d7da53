// Serves a folder as a static site on localhost: node serve.mjs DIR [PORT] [--type .EXT=TYPE]...
// Port 0 takes a free one. Prints the address once it listens, then serves until stopped.
// --type sends files ending in .EXT as TYPE instead, as some hosts do (.wasm as
// application/octet-stream), to try the site as such a host serves it.
import { createReadStream, statSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { parseArgs } from "node:util";

const { values, positionals } = parseArgs({ options: { type: { type: "string", multiple: true } }, allowPositionals: true });
const [folder = ".", portText = "8080"] = positionals;
const root = path.resolve(folder);
const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".webmanifest": "application/manifest+json",
  ".svg": "image/svg+xml",
  ".png": "image/png",
};
for (const given of values.type ?? []) {
  const [extension, type] = given.split("=");
  if (!extension?.startsWith(".") || !type) {
    console.error(`serve.mjs: --type wants .EXT=TYPE, not ${given}`);
    process.exit(2);
  }
  types[extension] = type;
}

const server = createServer((request, response) => {
  const url = new URL(request.url ?? "/", "http://localhost");
  let file = path.join(root, path.normalize(decodeURIComponent(url.pathname)));
  if (!file.startsWith(root)) {
    response.writeHead(403).end();
    return;
  }
  try {
    if (statSync(file).isDirectory()) {
      file = path.join(file, "index.html");
    }
    const size = statSync(file).size;
    response.writeHead(200, {
      "Content-Type": types[path.extname(file)] ?? "application/octet-stream",
      "Content-Length": size,
      "Cache-Control": "no-cache",
    });
    createReadStream(file).pipe(response);
  } catch {
    response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
  }
});
server.listen(Number(portText), "127.0.0.1", () => {
  console.log(`Tintavo is served on http://localhost:${server.address().port}/`);
});

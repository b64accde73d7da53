#!/usr/bin/env node
// The web edition's palette table for a palette in a container, in headless Chromium (Debian's),
// against a GIMP palette of the same colours and names measured in the same run: a LibreOffice
// .soc (read by the containers' module in its worker, its entries handed to the table's worker)
// and a .gpl (read by the table's worker itself), each dropped on the page, timed from the drop
// to the table's first rows on the page; and the containers' module's bare read of the same .soc
// (its every entry, in the page, no worker). The files are made in the page beforehand, so that
// the time is the page's alone. Target: what the .soc takes beyond the module's bare read (the
// way from the module to the table) at most 1.5 × the .gpl's whole way.
//   scripts/web --build && node bench/web_containers.mjs [SITE] [--smoke]
import { defineContainerModule, laptop, launch, median, openPage, serve, siteArgument, smoke } from "./web_bench.mjs";

process.env.TINTAVO_WEB_SITE = siteArgument;

const ms = (value) => `${value.toFixed(1)} ms`;

const server = await serve();
const { context, close } = await launch(laptop);
let slowest = 0;
try {
  const { page } = await openPage(context, server.url);
  await page.evaluate(defineContainerModule);
  const sizes = smoke ? [2_000] : [26_000, 64_692, 162_000];
  const rounds = smoke ? 1 : 5;
  const results = await page.evaluate(
    async ({ sizes, rounds }) => {
      // The colours and names of both files: a spread of colours, names of some length.
      const colour = (i) => (Math.imul(i, 2654435761) >>> 8) & 0xffffff;
      const name = (i) => `Colour ${i} of the studio's range`;
      const soc = (count) =>
        '<?xml version="1.0" encoding="UTF-8"?>\n<office:color-table ' +
        'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' +
        'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0">\n' +
        Array.from({ length: count }, (_, i) => `  <draw:color draw:name="${name(i)}" draw:color="#${colour(i).toString(16).padStart(6, "0")}"/>\n`).join("") +
        "</office:color-table>\n";
      const gpl = (count) =>
        "GIMP Palette\nName: Studio\n#\n" +
        Array.from({ length: count }, (_, i) => `${colour(i) >> 16} ${(colour(i) >> 8) & 255} ${colour(i) & 255}\t${name(i)}\n`).join("");

      const title = document.getElementById("table-title");
      const body = document.querySelector("#table tbody");
      // Milliseconds from the drop of `file` to its table's first rows with their recipes.
      const dropped = (file) =>
        new Promise((resolve, reject) => {
          const start = performance.now();
          const shown = () => title.textContent === file.name && body.rows.length > 0 && !body.rows[0].hasAttribute("aria-busy");
          const watcher = new MutationObserver(() => {
            if (shown()) {
              watcher.disconnect();
              clearTimeout(timeout);
              resolve(performance.now() - start);
            }
          });
          const timeout = setTimeout(() => {
            watcher.disconnect();
            reject(new Error(`${file.name} did not show: ${document.getElementById("message").textContent}`));
          }, 120_000);
          watcher.observe(document.body, { childList: true, subtree: true, characterData: true });
          const transfer = new DataTransfer();
          transfer.items.add(file);
          document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
        });

      // The containers' module reading every entry of `bytes`, in the page, nothing kept.
      const module = await WebAssembly.compile(await (await fetch("tintavo-containers.wasm")).arrayBuffer());
      const wasm = await window.startContainerModule(module);
      const memory = wasm.memory;
      const bareRead = (bytes) => {
        const start = performance.now();
        const pointer = wasm.tv_alloc(bytes.length);
        new Uint8Array(memory.buffer, pointer, bytes.length).set(bytes);
        wasm.tv_palette_file_open(pointer, bytes.length);
        let sum = 0;
        while (wasm.tv_palette_file_next() !== 0) {
          sum += wasm.tv_entry_color() + wasm.tv_entry_line() + wasm.tv_entry_text_length();
        }
        wasm.tv_palette_file_open(0, 0);
        wasm.tv_free(pointer);
        return sum === -1 ? 0 : performance.now() - start;
      };

      // The containers' worker and module fetched and started before the clock runs.
      await dropped(new File([soc(10)], "warm-up.soc"));
      const results = [];
      for (const count of sizes) {
        const files = { soc: soc(count), gpl: gpl(count) };
        const times = { soc: [], gpl: [], bare: [] };
        const socBytes = new TextEncoder().encode(files.soc);
        for (let round = 0; round < rounds; ++round) {
          for (const form of ["gpl", "soc"]) {
            times[form].push(await dropped(new File([files[form]], `studio-${count}-${round}.${form}`)));
          }
          times.bare.push(bareRead(socBytes));
        }
        results.push({ count, bytes: { soc: files.soc.length, gpl: files.gpl.length }, times });
      }
      return results;
    },
    { sizes, rounds },
  );
  console.log("Palette table shown after a drop (median of the rounds, interleaved):");
  for (const { count, bytes, times } of results) {
    const soc = median(times.soc);
    const gpl = median(times.gpl);
    const bare = median(times.bare);
    slowest = Math.max(slowest, (soc - bare) / gpl);
    console.log(
      `  ${count.toLocaleString("en")} colours: .soc (${(bytes.soc / 1e6).toFixed(1)} MB) ${ms(soc)} ` +
        `(${(soc / gpl).toFixed(2)} × the .gpl), the module's bare read of it ${ms(bare)}, ` +
        `.gpl (${(bytes.gpl / 1e6).toFixed(1)} MB) ${ms(gpl)}; beyond the read ${ms(soc - bare)}: ${((soc - bare) / gpl).toFixed(2)} × the .gpl`,
    );
  }
  const verdict = smoke ? "not judged in a smoke run" : slowest <= 1.5 ? "met" : "NOT met";
  console.log(`  target: beyond the read at most 1.5 × the .gpl (${verdict})`);
} finally {
  await close();
  await server.stop();
}

#!/usr/bin/env node
// The web edition's palette table with a palette of 100,000 lines, in headless Chromium
// (Debian's), on a laptop (1366 × 768) and a phone (390 × 844): a quality step, from the
// slider's input event until every row in view shows its recipe at the new quality (the rows
// worked out in the table's worker, put on the page and laid out), against a bare update of
// the page measured in the same run: the same rows in view made anew with the same text and
// laid out, without working anything out. Then a drag of the slider, one step a frame from 41
// to 100, timed from its last step until the rows show quality 100; and the long tasks on the
// page's thread from the file's drop to the end (a long-task observer, shown first to see a
// task of 80 ms). Targets: every step under 50 ms, no task over 50 ms.
//   scripts/web --build && node bench/web_table.mjs [SITE] [--smoke]
import { laptop, launch, ms, openPage, percentile, phone, serve, siteArgument, smoke } from "./web_bench.mjs";

process.env.TINTAVO_WEB_SITE = siteArgument;

// 100,000 colours, every ten thousandth line not a colour, names of any script (as web.table's).
const kLines = 100_000;
const lines = ["GIMP Palette", "Name: large"];
for (let i = 0; i < kLines; ++i) {
  lines.push(
    i % 10_000 === 5
      ? "12 34"
      : `${(i * 7) % 256} ${(i >> 4) % 256} ${(i * 13) % 256}\tcolour ${i} ${i % 3 === 0 ? "ocre jaune" : "黄土"}`,
  );
}
const large = Buffer.from(`${lines.join("\n")}\n`);

const figures = (values) =>
  `median ${ms(percentile(values, 50))}, 95th percentile ${ms(percentile(values, 95))}, slowest ${ms(Math.max(...values))}`;

const devices = [
  ["laptop", laptop],
  ["phone", phone],
];
const rounds = smoke ? 1 : 4;
const server = await serve();
try {
  for (const [device, options] of devices) {
    const { context, close } = await launch(options);
    try {
      const { page } = await openPage(context, server.url);
      // The file made in the page before the observer starts: its handing over from here is a
      // long task of its own.
      await page.evaluate((data) => {
        const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
        window.largeFile = new File([bytes], "large.gpl", {
          type: "text/plain",
        });
      }, large.toString("base64"));
      const result = await page.evaluate(async (rounds) => {
        const longTasks = [];
        new PerformanceObserver((list) =>
          longTasks.push(...list.getEntries().map((entry) => entry.duration)),
        ).observe({ type: "longtask" });
        // The observer is shown to see a task that does hold the thread up.
        await new Promise((resolve) =>
          setTimeout(() => {
            const end = performance.now() + 80;
            while (performance.now() < end) {
              // a task of 80 ms
            }
            resolve();
          }),
        );
        const deadline = performance.now() + 5000;
        while (longTasks.length === 0 && performance.now() < deadline) {
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
        const observerSees = longTasks.length > 0;
        longTasks.length = 0;

        const table = document.getElementById("table");
        const body = table.tBodies[0];
        const slider = document.getElementById("quality");
        const shownAt = (quality) =>
          new Promise((resolve) => {
            if (table.dataset.quality === String(quality)) {
              resolve();
              return;
            }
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
          });
        const step = (quality) => {
          slider.value = String(quality);
          slider.dispatchEvent(new Event("input", { bubbles: true }));
        };

        // The file dropped on the page; opened once its first rows show.
        const opening = performance.now();
        const transfer = new DataTransfer();
        transfer.items.add(window.largeFile);
        const firstRows = new Promise((resolve) => {
          const observer = new MutationObserver(() => {
            if (body.rows.length > 0 && table.dataset.quality !== "") {
              observer.disconnect();
              resolve();
            }
          });
          observer.observe(table, {
            attributes: true,
            childList: true,
            subtree: true,
          });
        });
        document.body.dispatchEvent(
          new DragEvent("drop", {
            dataTransfer: transfer,
            bubbles: true,
            cancelable: true,
          }),
        );
        await firstRows;
        const opened = performance.now() - opening;

        // The bare update: the rows in view made anew, as the table makes them, with the text
        // they show, put in the place of those there and laid out.
        const bare = () => {
          const start = performance.now();
          const rows = [...body.rows].map((shown) => {
            const tr = document.createElement("tr");
            tr.setAttribute("role", "row");
            tr.setAttribute(
              "aria-rowindex",
              shown.getAttribute("aria-rowindex"),
            );
            for (const [i, cell] of [...shown.cells].entries()) {
              const td = document.createElement("td");
              td.setAttribute("role", "cell");
              if (i === 0) {
                const swatch = document.createElement("span");
                swatch.className = "swatch";
                swatch.style.background =
                  cell.firstElementChild.style.background;
                td.append(swatch);
              } else if (i === 3) {
                td.append(
                  Object.assign(document.createElement("pre"), {
                    textContent: cell.textContent,
                  }),
                );
              } else {
                td.textContent = cell.textContent;
              }
              tr.append(td);
            }
            return tr;
          });
          body.replaceChildren(...rows);
          table.getBoundingClientRect();
          return performance.now() - start;
        };

        const steps = [];
        const bareSteps = [];
        let rowsInView = 0;
        for (let round = 0; round < rounds; ++round) {
          // Up from 11 to 40 and down again, a step at a time as the slider's keys make them.
          for (let i = 0; i < 60; ++i) {
            const quality = i < 30 ? 11 + i : 70 - i;
            bareSteps.push(bare());
            const start = performance.now();
            const shown = shownAt(quality);
            step(quality);
            await shown;
            steps.push(performance.now() - start);
            rowsInView = body.rows.length;
            // A frame between steps, as between key repeats.
            await new Promise((resolve) =>
              requestAnimationFrame(() => setTimeout(resolve)),
            );
          }
        }

        // A drag: one step a frame from 41 to 100, timed from the last step to its rows.
        const drags = [];
        for (let round = 0; round < rounds; ++round) {
          const [from, to] = round % 2 === 0 ? [41, 100] : [99, 40];
          for (
            let quality = from;
            quality !== to;
            quality += Math.sign(to - from)
          ) {
            step(quality);
            await new Promise((resolve) => requestAnimationFrame(resolve));
          }
          const start = performance.now();
          const shown = shownAt(to);
          step(to);
          await shown;
          drags.push(performance.now() - start);
        }
        // The last long tasks reported.
        await new Promise((resolve) => setTimeout(resolve, 200));
        return {
          observerSees,
          opened,
          steps,
          bareSteps,
          drags,
          longTasks,
          rowsInView,
          rowCount: Number(table.getAttribute("aria-rowcount")) - 1,
        };
      }, rounds);
      if (!result.observerSees) {
        throw new Error("the long-task observer did not see a task of 80 ms");
      }
      const median = (values) => percentile(values, 50);
      console.log(
        `${device} (${options.viewport.width} × ${options.viewport.height}), ${result.rowCount} rows, ${result.rowsInView} on the page:`,
      );
      console.log(
        `  opened (the drop to the first rows at quality 10): ${ms(result.opened)}`,
      );
      console.log(
        `  quality step (${result.steps.length}): ${figures(result.steps)} (target every step under 50 ms); a bare update of the same rows: ${figures(result.bareSteps)}: ${(median(result.steps) / median(result.bareSteps)).toFixed(2)} × at the median`,
      );
      console.log(
        `  a drag's last step to its rows (${result.drags.length}): ${figures(result.drags)}`,
      );
      console.log(
        `  long tasks from the drop on: ${result.longTasks.length === 0 ? "none" : `${result.longTasks.length}, the longest ${ms(Math.max(...result.longTasks))}`} (target none over 50 ms)`,
      );
    } finally {
      await close();
    }
  }
} finally {
  await server.stop();
}

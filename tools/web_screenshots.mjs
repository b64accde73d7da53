// Takes the web edition's screenshots in the README and docs/web.md: the page on a laptop
// (1280 × 800) and on a phone (390 × 844 at twice the pixels), a colour of the palette picked
// with its mix and the recipe from the painter's paints, and the picture workspace on both
// with the tour's sample photo, in Debian's headless Chromium.
//   scripts/web --build && node tools/web_screenshots.mjs build/web docs
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const [site, out] = process.argv.slice(2);
if (!site || !out) {
  console.error("usage: node tools/web_screenshots.mjs SITE_FOLDER OUTPUT_FOLDER");
  process.exit(2);
}
process.env.TINTAVO_WEB_SITE = path.resolve(site);
const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const { launch, serve } = await import(path.join(root, "tests/web/browser-harness.mjs"));

const server = await serve();
try {
  for (const [name, options, tap] of [
    ["web-laptop.png", { viewport: { width: 1280, height: 800 } }, false],
    ["web-phone.png", { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 }, true],
  ]) {
    const { context, close } = await launch(options);
    try {
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForSelector("html[data-ready]");
      // A green of the palette at level 140, as a painter's first pick might be.
      const figure = page.locator("#figure");
      await figure.scrollIntoViewIfNeeded();
      const box = await figure.boundingBox();
      const at = { x: box.x + (190 * box.width) / 515, y: box.y + (70 * box.height) / 515 };
      await (tap ? page.touchscreen.tap(at.x, at.y) : page.mouse.click(at.x, at.y));
      await page.locator("#paint-mix-lines", { hasText: "ΔE" }).waitFor();
      if (tap) {
        await page.evaluate(() => window.scrollTo(0, 0));
      }
      await page.screenshot({ path: path.join(out, name) });
    } finally {
      await close();
    }
  }
  // The picture workspace with the tour's sample photo (tools/make_sample_photo.py): on a
  // laptop zoomed in two steps about the lake, the 5 × 5 sample's ring under the pointer after
  // a pick; on a phone a colour tapped, its recipe in the panel at the bottom.
  const folder = mkdtempSync(path.join(os.tmpdir(), "tintavo-photo-"));
  const photo = path.join(folder, "landscape.png");
  execFileSync("python3", [path.join(root, "tools/make_sample_photo.py"), photo]);
  for (const [name, options, tap] of [
    ["web-workspace-laptop.png", { viewport: { width: 1366, height: 768 } }, false],
    ["web-workspace-phone.png", { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true, deviceScaleFactor: 2 }, true],
  ]) {
    const { context, close } = await launch(options);
    try {
      const page = await context.newPage();
      await page.goto(server.url);
      await page.waitForSelector("html[data-ready]");
      const chooser = page.waitForEvent("filechooser");
      await page.getByRole("button", { name: "Open picture" }).click();
      await (await chooser).setFiles(photo);
      await page.getByRole("img", { name: "Picture: landscape.png" }).waitFor();
      await page.selectOption("#sample-size", "5");
      const box = await page.locator("#picture").boundingBox();
      const at = { x: box.x + box.width * 0.45, y: box.y + (tap ? box.width * 0.5 : box.height * 0.55) };
      if (tap) {
        await page.touchscreen.tap(at.x, at.y);
      } else {
        await page.mouse.move(at.x, at.y);
        await page.keyboard.press("+");
        await page.keyboard.press("+");
        await page.mouse.click(at.x, at.y);
      }
      await page.locator("#paint-mix-lines", { hasText: "ΔE" }).waitFor();
      await page.screenshot({ path: path.join(out, name) });
    } finally {
      await close();
    }
  }
  rmSync(folder, { recursive: true, force: true });
} finally {
  await server.stop();
}

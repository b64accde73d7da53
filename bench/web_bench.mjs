// What the web edition's benchmarks (bench/web*.mjs) share: the site they measure (the first
// argument that is not an option, build/web without one), --smoke, the page opened as the
// tests open it (tests/web/browser-harness.mjs), the figures' arithmetic and wording, and the
// photo they draw in the page.
import path from "node:path";
import { fileURLToPath } from "node:url";

export { chromium, defineContainerModule, laptop, launch, openPage, phone, serve } from "../tests/web/browser-harness.mjs";

export const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, "..");
// A smoke run: one round of each, to show the benchmark runs; its figures are not judged.
export const smoke = process.argv.includes("--smoke");
// The built site named on the command line.
export const siteArgument = path.resolve(process.argv.slice(2).find((a) => !a.startsWith("--")) ?? path.join(root, "build/web"));

export const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};
export const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
export const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length;
export const ms = (value) => `${value.toFixed(2)} ms`;
export const ratio = (a, b) => `${(a / b).toFixed(2)} ×`;

// Run in the page (page.evaluate(definePhoto)): window.benchPhoto() then makes a photo's
// stand-in, 6000 × 4000 (24 megapixels) of gradients and many small patches, as a JPEG blob.
export function definePhoto() {
  window.benchPhoto = async () => {
    const width = 6000;
    const height = 4000;
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext("2d");
    const gradient = context.createLinearGradient(0, 0, width, height);
    gradient.addColorStop(0, "#c04020");
    gradient.addColorStop(0.5, "#20a0c0");
    gradient.addColorStop(1, "#f0e060");
    context.fillStyle = gradient;
    context.fillRect(0, 0, width, height);
    for (let i = 0; i < 4000; ++i) {
      context.fillStyle = `hsl(${(i * 37) % 360} 70% 50%)`;
      context.fillRect((i * 1237) % width, (i * 733) % height, 40, 25);
    }
    return canvas.convertToBlob({ type: "image/jpeg", quality: 0.9 });
  };
}

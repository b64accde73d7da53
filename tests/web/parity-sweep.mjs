#!/usr/bin/env node
// The WebAssembly core against the native one for all 2^24 colours at qualities 10 and 100:
// every caption, text and paint the page shows for them. Long (tens of minutes), so CI runs
// a million seeded colours in parity.test.mjs instead.
//   TINTAVO_WASM=build/web/tintavo.wasm TINTAVO_NATIVE_CORE=build/default/tests/web/native_core \
//     node tests/web/parity-sweep.mjs
import { compareRecipes, loadCore } from "./core-harness.mjs";

const started = Date.now();
const core = await loadCore();
const result = await compareRecipes(core, 0, "all");
const seconds = ((Date.now() - started) / 1000).toFixed(0);
console.log(`${result.compared} recipes compared in ${seconds} s: ${result.differing} differ`);
for (const difference of result.differences) {
  console.log(`native: ${difference.native}\nwasm:   ${difference.wasm}`);
}
process.exit(result.differing === 0 && result.compared === 2 ** 25 ? 0 : 1);

// The messages between the page and its worker (worker.ts), which works out the recipes from
// the painter's paints and what those paints can mix, off the page's thread. A choice of
// paints travels as the core's own text of it.

export type ToWorker =
  // The core's compiled module, which the worker starts instances of its own of.
  | { kind: "start"; module: WebAssembly.Module }
  // The recipe of a colour; a newer request takes the place of one not yet answered.
  | { kind: "recipe"; id: number; choice: string; quality: number; red: number; green: number; blue: number }
  // The marks of `width` × `height` RGBA pixels (1 reachable, 0 not); a newer request, or a
  // stop, ends the one under way.
  | { kind: "reach"; id: number; choice: string; pixels: ArrayBuffer; width: number; height: number }
  | { kind: "stop-reach" };

export type FromWorker =
  | { kind: "recipe"; id: number; json: string } // the core's JSON of the recipe
  | { kind: "reach-progress"; id: number; rows: number; of: number }
  | { kind: "reach"; id: number; marks: ArrayBuffer }
  | { kind: "failed"; message: string };

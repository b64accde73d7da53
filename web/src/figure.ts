// The palette figure, drawn by a WebAssembly module of its own (web/wasm/Figure.cpp) from the
// same C++ as the desktop program. The module is a few kilobytes: the page's script carries
// it and compiles it at once, so that the palette shows before the core (core.ts) arrives.

interface Exports {
  memory: WebAssembly.Memory;
  _initialize(): void;
  tv_draw_palette(level: number): number;
  tv_figure_side(level: number): number;
}

export const paletteSide = 515;

export class Figure {
  private readonly wasm: Exports;

  private constructor(instance: WebAssembly.Instance) {
    this.wasm = instance.exports as unknown as Exports;
    this.wasm._initialize();
  }

  // Compiled and started on the spot: small enough for every browser to do so on the page's
  // own thread. The module imports nothing.
  static fromBytes(bytes: BufferSource): Figure {
    return new Figure(new WebAssembly.Instance(new WebAssembly.Module(bytes), {}));
  }

  // The palette for a level (0..255) as 515 × 515 RGBA pixels. The array is a view into the
  // module's memory, which is fixed in size and so never moves; the next draw overwrites it.
  drawPalette(level: number): Uint8ClampedArray {
    const pointer = this.wasm.tv_draw_palette(level);
    return new Uint8ClampedArray(this.wasm.memory.buffer, pointer, paletteSide * paletteSide * 4);
  }

  // The side of the square at the top left that holds the figure for a level.
  figureSide(level: number): number {
    return this.wasm.tv_figure_side(level);
  }
}

// The bytes that base64 text stands for (how the page's script carries the figure's module).
export function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) {
    bytes[i] = binary.charCodeAt(i);
  }
  return bytes;
}

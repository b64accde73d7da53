// The picture workspace's calls into the core (web/wasm/Workspace.cpp, over workspace/): the
// picture's pixels handed in, the zoom and pan, the view drawn at the screen's resolution, its
// samples and the value view. View coordinates are the canvas's own (device) pixels; picture
// coordinates the picture's own pixels. Nothing here works anything out.
import type { Core, Rgb } from "./core";

interface WorkspaceExports {
  tv_ws_max_file_bytes(): number;
  tv_ws_max_pixels(): number;
  tv_ws_band_rows(): number;
  tv_ws_open(width: number, height: number): number;
  tv_ws_band(top: number, rows: number): void;
  tv_ws_ready(viewWidth: number, viewHeight: number): number;
  tv_ws_make_levels(): number;
  tv_pt_mirrored(): number;
  tv_ws_fit_covered(pictureWidth: number, pictureHeight: number, viewWidth: number, viewHeight: number, which: number): number;
  tv_ws_close(): void;
  tv_ws_resize(width: number, height: number): void;
  tv_ws_fit(): void;
  tv_ws_zoom_about(scale: number, x: number, y: number): void;
  tv_ws_step_about(steps: number, x: number, y: number): void;
  tv_ws_pan(dx: number, dy: number): void;
  tv_ws_scale(): number;
  tv_ws_fitted(): number;
  tv_ws_max_scale(): number;
  tv_ws_width(): number;
  tv_ws_height(): number;
  tv_ws_picture_x(x: number): number;
  tv_ws_picture_y(y: number): number;
  tv_ws_view_x(x: number): number;
  tv_ws_view_y(y: number): number;
  tv_ws_covered(which: number): number;
  tv_ws_set_value_view(on: number): void;
  tv_ws_render(width: number, height: number, draft: number): number;
  tv_ws_sample(x: number, y: number, side: number): number;
  tv_ws_sampled(which: number): number;
  tv_ws_pixel_at(x: number, y: number, which: number): number;
  tv_value_grey(rgb: number): number;
  tv_sample_side(index: number): number;
  tv_level_max(): number;
  tv_quality_min(): number;
  tv_quality_max(): number;
}

// A square of view pixels: [left, right) × [top, bottom).
export interface ViewRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export interface Sample {
  rgb: Rgb;
  square: ViewRect; // the view pixels it averaged, as far as they lie on the picture
  x: number; // the picture pixel under the view pixel sampled
  y: number;
}

// A picture's rows being handed in to the core (Workspace.open).
export interface PictureLoader {
  // Hands rows in for about this long; true once all are in.
  step(milliseconds: number): boolean;
  // Hands the rest in and shows the picture fitted; false without a picture.
  finish(viewWidth: number, viewHeight: number): boolean;
}

export class Workspace {
  private readonly wasm: WorkspaceExports;
  private readonly memory: WebAssembly.Memory;

  constructor(core: Core) {
    const { exports, memory } = core.raw();
    this.wasm = exports as unknown as WorkspaceExports;
    this.memory = memory;
  }

  // The most bytes a picture file may have, and the most pixels a picture.
  get maxFileBytes(): number {
    return this.wasm.tv_ws_max_file_bytes();
  }

  get maxPixels(): number {
    return this.wasm.tv_ws_max_pixels();
  }

  // The zoom's limit: view pixels a picture pixel.
  get maxScale(): number {
    return this.wasm.tv_ws_max_scale();
  }

  // The sample sides offered (1, 3, 5, 11 view pixels a side).
  sampleSides(): number[] {
    const sides: number[] = [];
    for (let index = 0; ; ++index) {
      const side = this.wasm.tv_sample_side(index);
      if (side === 0) {
        return sides;
      }
      sides.push(side);
    }
  }

  // The ranges of the palette's levels and of the recipes' qualities.
  ranges(): { levelMax: number; qualityMin: number; qualityMax: number } {
    return { levelMax: this.wasm.tv_level_max(), qualityMin: this.wasm.tv_quality_min(), qualityMax: this.wasm.tv_quality_max() };
  }

  valueGrey(rgb: Rgb): Rgb {
    return this.wasm.tv_value_grey(rgb) >>> 0;
  }

  // Makes room in the core for the decoded picture; null when the core cannot hold it (the
  // picture shown before is gone then). The loader hands its rows in a band at a time
  // (transparent parts over white): `step` some of them, `finish` the rest and shows it fitted
  // in a view of viewWidth × viewHeight.
  open(bitmap: ImageBitmap): PictureLoader | null {
    const { width, height } = bitmap;
    const band = this.wasm.tv_ws_open(width, height);
    if (band === 0) {
      return null;
    }
    const rows = this.wasm.tv_ws_band_rows();
    const work = new OffscreenCanvas(width, rows);
    const context = work.getContext("2d", { alpha: false, willReadFrequently: true }) as OffscreenCanvasRenderingContext2D;
    context.fillStyle = "#ffffff";
    let top = 0;
    const handIn = (until: number) => {
      for (; top < height && performance.now() < until; top += rows) {
        context.fillRect(0, 0, width, rows);
        context.drawImage(bitmap, 0, -top);
        const pixels = context.getImageData(0, 0, width, rows).data;
        new Uint8Array(this.memory.buffer, band, pixels.length).set(pixels);
        this.wasm.tv_ws_band(top, Math.min(rows, height - top));
      }
      return top >= height;
    };
    return {
      step: (milliseconds) => handIn(performance.now() + milliseconds),
      finish: (viewWidth, viewHeight) => {
        handIn(Infinity);
        return this.wasm.tv_ws_ready(viewWidth, viewHeight) !== 0;
      },
    };
  }

  // Whether pictures show mirrored left to right (the photo tools' mirror, web/wasm/PhotoTools.cpp).
  get mirrorWanted(): boolean {
    return this.wasm.tv_pt_mirrored() !== 0;
  }

  // The view pixels a picture of width × height covers fitted in a view of viewWidth ×
  // viewHeight, as the core fits it.
  fitCovered(width: number, height: number, viewWidth: number, viewHeight: number): ViewRect {
    const topLeft = this.wasm.tv_ws_fit_covered(width, height, viewWidth, viewHeight, 0) >>> 0;
    const bottomRight = this.wasm.tv_ws_fit_covered(width, height, viewWidth, viewHeight, 1) >>> 0;
    return { left: topLeft >>> 16, top: topLeft & 0xffff, right: bottomRight >>> 16, bottom: bottomRight & 0xffff };
  }

  // Makes a slice of the picture's reduced levels (a few milliseconds); true while some are
  // still to be made, and until then the view is drawn as a draft.
  makeLevels(): boolean {
    return this.wasm.tv_ws_make_levels() !== 0;
  }

  close(): void {
    this.wasm.tv_ws_close();
  }

  get width(): number {
    return this.wasm.tv_ws_width();
  }

  get height(): number {
    return this.wasm.tv_ws_height();
  }

  get scale(): number {
    return this.wasm.tv_ws_scale();
  }

  get fitted(): boolean {
    return this.wasm.tv_ws_fitted() !== 0;
  }

  resize(width: number, height: number): void {
    this.wasm.tv_ws_resize(width, height);
  }

  fit(): void {
    this.wasm.tv_ws_fit();
  }

  zoomAbout(scale: number, x: number, y: number): void {
    this.wasm.tv_ws_zoom_about(scale, x, y);
  }

  stepAbout(steps: number, x: number, y: number): void {
    this.wasm.tv_ws_step_about(steps, x, y);
  }

  pan(dx: number, dy: number): void {
    this.wasm.tv_ws_pan(dx, dy);
  }

  // The picture point under view point (x, y), and back.
  pictureAt(x: number, y: number): { x: number; y: number } {
    return { x: this.wasm.tv_ws_picture_x(x), y: this.wasm.tv_ws_picture_y(y) };
  }

  viewAt(x: number, y: number): { x: number; y: number } {
    return { x: this.wasm.tv_ws_view_x(x), y: this.wasm.tv_ws_view_y(y) };
  }

  // The view pixels the picture covers (the rest is the white margin).
  covered(): ViewRect {
    const topLeft = this.wasm.tv_ws_covered(0) >>> 0;
    const bottomRight = this.wasm.tv_ws_covered(1) >>> 0;
    return { left: topLeft >>> 16, top: topLeft & 0xffff, right: bottomRight >>> 16, bottom: bottomRight & 0xffff };
  }

  setValueView(on: boolean): void {
    this.wasm.tv_ws_set_value_view(on ? 1 : 0);
  }

  // The view's pixels as they now are (width × height RGBA), drawn by the core, as a draft
  // while a zoom goes on: a view into its memory, valid until its next call. Null without a
  // picture.
  render(width: number, height: number, draft = false): ImageData | null {
    const pointer = this.wasm.tv_ws_render(width, height, draft ? 1 : 0);
    if (pointer === 0) {
      return null;
    }
    return new ImageData(new Uint8ClampedArray(this.memory.buffer, pointer, 4 * width * height), width, height);
  }

  // The side × side sample at view pixel (x, y); null off the picture.
  sample(x: number, y: number, side: number): Sample | null {
    const rgb = this.wasm.tv_ws_sample(Math.floor(x), Math.floor(y), side);
    if (rgb < 0) {
      return null;
    }
    const square = {
      left: this.wasm.tv_ws_sampled(0),
      top: this.wasm.tv_ws_sampled(1),
      right: this.wasm.tv_ws_sampled(2),
      bottom: this.wasm.tv_ws_sampled(3),
    };
    const pixelX = this.wasm.tv_ws_pixel_at(Math.floor(x), Math.floor(y), 0);
    const pixelY = this.wasm.tv_ws_pixel_at(Math.floor(x), Math.floor(y), 1);
    return { rgb, square, x: pixelX, y: pixelY };
  }
}

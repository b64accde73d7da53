// The page's state: one object that the handlers change and render.ts shows. What is worked
// out from it (recipes, texts, the view's pixels) comes from the core.
import type { Rgb } from "./core";
import type { ViewRect } from "./workspace";

// A picked colour and where it came from: `picture` is the picture's file name, or "" for the
// palette; (x, y) the picture's or the palette's pixel.
export interface Picked {
  rgb: Rgb;
  picture: string;
  x: number;
  y: number;
}

export interface PageState {
  // What the figure shows.
  showing: "palette" | "picture";
  pictureName: string;
  // The colour under the pointer, the keyboard cursor or the finger; null when none.
  hover: Rgb | null;
  picked: Picked | null;
  quality: number;
  // The side of the square of view pixels a sample averages.
  sampleSide: number;
  valueView: boolean;
  // The ring: the last sample's view pixels, in the picture canvas's own pixels.
  ring: ViewRect | null;
  // Whether the picked colour's hex was copied: shown until the next pick.
  copy: "none" | "copied" | "failed";
}

export const state: PageState = {
  showing: "palette",
  pictureName: "",
  hover: null,
  picked: null,
  quality: 10,
  sampleSide: 1,
  valueView: false,
  ring: null,
  copy: "none",
};

export const red = (rgb: Rgb) => rgb >>> 16;
export const green = (rgb: Rgb) => (rgb >>> 8) & 0xff;
export const blue = (rgb: Rgb) => rgb & 0xff;
export const channels = (rgb: Rgb): [number, number, number] => [red(rgb), green(rgb), blue(rgb)];
export const packRgb = (r: number, g: number, b: number): Rgb => ((r << 16) | (g << 8) | b) >>> 0;
export const css = (rgb: Rgb) => `#${rgb.toString(16).padStart(6, "0")}`;

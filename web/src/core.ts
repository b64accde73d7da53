// The core's rules in WebAssembly, compiled from the same C++ as the desktop program: the
// recipe of a colour and its texts, the size a picture is fitted to, palette files, recipes
// from real paints, the painter's choice of paints and what it can mix (the palette figure has
// a module of its own: figure.ts). Nothing here works anything out; it moves bytes and text
// between the page and the module.

import { outputImports, type PaletteFileExports } from "./tableCore";

interface Exports extends PaletteFileExports {
  tv_fitted_size(width: number, height: number): number;
  tv_complement(red: number, green: number, blue: number): number;
  tv_rgb_text(red: number, green: number, blue: number): number;
  tv_hex_text(red: number, green: number, blue: number): number;
  tv_data_picture_title(pasted: number): number;
  tv_picture_size_text(width: number, height: number): number;
  tv_recipe(red: number, green: number, blue: number, quality: number): number;
  tv_label_shown(label: number): number;
  tv_label_caption(label: number): number;
  tv_label_color(label: number): number;
  tv_label_paint(label: number): number;
  tv_label_title(label: number): number;
  tv_label_line(label: number): number;
  tv_csv_header(): number;
  tv_csv_record(red: number, green: number, blue: number, quality: number, name: number, nameSize: number): number;
  tv_json_record(red: number, green: number, blue: number, quality: number, name: number, nameSize: number): number;
  tv_picture_format(data: number, size: number): number;
  tv_palette_head_length(): number;
  tv_palette_container(data: number, size: number, whole: number): number;
  tv_paint_sets_json(): number;
  tv_paint_choose(set: number, tubesLow: number, tubesHigh: number, quality: number, maxTubes: number): number;
  tv_paint_recipe(red: number, green: number, blue: number): number;
  tv_paint_predict(set: number, pairs: number, count: number): number;
  tv_paint_credits_text(): number;
  tv_choice_default_text(): number;
  tv_choice_begin(set: number, setSize: number, most: number): void;
  tv_choice_add_tube(tube: number, size: number): void;
  tv_choice_add_own(name: number, size: number, masstone: number, tint: number, tintParts: number, whiteParts: number): number;
  tv_choice_text(): number;
  tv_choice_read(text: number, size: number): number;
  tv_choice_paints(tintParts: number, whiteParts: number): number;
  tv_choice_finder(quality: number): number;
  tv_choice_recipe(red: number, green: number, blue: number): number;
  tv_choice_reach(): number;
  tv_reach_mark(rgba: number, width: number, height: number, marks: number): number;
}

// A colour as 0xRRGGBB.
export type Rgb = number;

// One of the control panel's four part labels: primary, secondary, black, white.
export interface MixLabel {
  shown: boolean;
  paint: string; // "red" ... "cyan", "black", "white"
  color: Rgb; // the paint's colour
  caption: string; // as the control panel shows it; empty when hidden
  title: string; // "primary red", "secondary yellow", "black", "white"
  line: string; // the recipe's line for it, as tintavo-mix prints it but for the indent; empty when hidden
}

export interface Recipe {
  red: number;
  green: number;
  blue: number;
  quality: number;
  lines: string; // as tintavo-mix prints them: a heading, then a line for each shown label
  labels: MixLabel[];
  paintLines: string[]; // the shown labels' lines, in the control panel's order
}

export type PaletteEntry =
  | { kind: "color"; line: number; color: Rgb; name: string; nameBytes: Uint8Array }
  | { kind: "error"; line: number; message: string; messageBytes: Uint8Array }
  // The input is no palette at all; `reason` says what it looks like ("it looks like JSON").
  | { kind: "notPalette"; reason: string; reasonBytes: Uint8Array };

// The paint sets as tintavo-mix --list-paints --json lists them; a set is named by its index.
export interface PaintSetInfo {
  name: string;
  title: string;
  licence: string;
  tubes: { name: string; pigment: string | null; source: string }[];
}

// A recipe from real paints, in tintavo-mix's JSON fields.
export interface PaintRecipeFields {
  tubes: { name: string; parts: number }[];
  predicted: string; // "#RRGGBB"
  in_gamut: boolean;
  lab: [number, number, number];
  delta_e2000: number;
  match: string; // "a match", "close", "the nearest these paints reach"
}

// The best recipe (no tubes and a null colour when none were chosen) and those with fewer
// tubes that come nearly as close.
export type PaintRecipeAnswer = { paint_set: string; alternatives: PaintRecipeFields[] } & (
  PaintRecipeFields | { tubes: []; predicted: null }
);

export interface PaintPrediction {
  hex: string; // "#RRGGBB"
  lab: [number, number, number];
  in_gamut: boolean;
}

// An amount of a tube (its index in the set) by weight.
export interface TubeAmount {
  tube: number;
  amount: number;
}

// A tube of the painter's own, estimated from two colours: its masstone and a tint of
// `tintParts` of it in `whiteParts` of the set's white, by weight.
export interface OwnTube {
  name: string;
  masstone: Rgb;
  tint: Rgb;
  tintParts: number;
  whiteParts: number;
}

// The painter's choice of paints: a set (by name), the tubes of it they own (by key; none
// means every tube), the most tubes a recipe may use, and tubes of their own.
export interface PaintChoice {
  set: string;
  most: number;
  tubes: string[];
  own: OwnTube[];
}

// What the core read from a choice's text: the choice and its text as written again, or why
// the text holds none.
export type ChoiceRead = { text: string; choice: PaintChoice } | { problem: string };

// The paints of the current choice: its set's tubes, then the painter's own, as tubes of the
// recipes' "tube_indices" are numbered.
export interface ChosenTube {
  name: string;
  key: string;
  pigment: string | null;
  white: boolean;
  estimated: boolean; // a tube of one's own, estimated from two colours
  chosen: boolean;
  masstone: string; // "#RRGGBB", the tube alone as the model predicts it
  tint: string; // "#RRGGBB", the tube in the set's white
}

export interface ChosenPaints {
  name: string;
  title: string;
  credit: string;
  licence: string;
  tubes: ChosenTube[];
  missing: string[]; // sets and tubes the choice names that do not exist
}

// A recipe from the current choice: tintavo-mix's JSON fields, each recipe's tubes as indices
// into ChosenPaints.tubes (the best recipe's first), and the recipe as tintavo-mix prints it.
export type ChoiceRecipe = PaintRecipeAnswer & { tube_indices: number[][]; lines: string };

const utf8 = new TextDecoder("utf-8");
const utf8Encoder = new TextEncoder();
const packed = (hex: string): Rgb => parseInt(hex.slice(1), 16);

// The marks of a picture's pixels being worked out in the core's memory a few rows at a time,
// so that a worker can answer other requests between them.
export class ReachMarking {
  private row = 0;

  constructor(
    private readonly wasm: Exports,
    private readonly pixels: number,
    private readonly marksAt: number,
    readonly width: number,
    readonly height: number,
  ) {}

  get done(): number {
    return this.row;
  }

  // Marks up to `rows` more rows; false once every row is marked (or there is no reach).
  mark(rows: number): boolean {
    const count = Math.min(rows, this.height - this.row);
    if (
      count <= 0 ||
      this.wasm.tv_reach_mark(this.pixels + 4 * this.width * this.row, this.width, count, this.marksAt + this.width * this.row) === 0
    ) {
      this.row = this.height;
      return false;
    }
    this.row += count;
    return this.row < this.height;
  }

  // A copy of the marks: 1 where the tubes reach the colour, 0 where they do not.
  marks(): Uint8Array {
    return new Uint8Array(this.wasm.memory.buffer, this.marksAt, this.width * this.height).slice();
  }

  free(): void {
    this.wasm.tv_free(this.pixels);
    this.wasm.tv_free(this.marksAt);
  }
}

export class Core {
  private readonly wasm: Exports;
  private memoryBytes = new Uint8Array(0);

  private constructor(instance: WebAssembly.Instance) {
    this.wasm = instance.exports as unknown as Exports;
    this.wasm._initialize();
  }

  // The module from its bytes or from a fetch of it (streamed while it downloads).
  static async load(source: BufferSource | Response | Promise<Response>): Promise<Core> {
    return Core.instantiate(await Core.compile(source));
  }

  // A response is compiled as it streams in when the server sends it as application/wasm;
  // browsers refuse to stream any other type (many simple hosts send .wasm as
  // application/octet-stream), so such a response is compiled from its bytes instead.
  static async compile(source: BufferSource | Response | Promise<Response>): Promise<WebAssembly.Module> {
    const resolved = await source;
    if (!(resolved instanceof Response)) {
      return WebAssembly.compile(resolved);
    }
    if (!resolved.ok) {
      throw new Error(`${resolved.url} could not be loaded (HTTP ${resolved.status})`);
    }
    const type = (resolved.headers.get("Content-Type") ?? "").split(";")[0]?.trim().toLowerCase();
    return type === "application/wasm" ? WebAssembly.compileStreaming(resolved) : WebAssembly.compile(await resolved.arrayBuffer());
  }

  // An instance of its own of a compiled module (a worker is given the page's module).
  static async instantiate(module: WebAssembly.Module): Promise<Core> {
    return new Core(await WebAssembly.instantiate(module, outputImports));
  }

  // The instance's own exports and memory, for the page's modules that wrap calls of their
  // own (workspace.ts).
  raw(): { exports: WebAssembly.Exports; memory: WebAssembly.Memory } {
    return { exports: this.wasm as unknown as WebAssembly.Exports, memory: this.wasm.memory };
  }

  // The size a picture is shown at in the 515 × 515 figure, as the desktop fits it.
  fittedSize(width: number, height: number): { width: number; height: number } {
    const packed = this.wasm.tv_fitted_size(width, height) >>> 0;
    return { width: packed >>> 16, height: packed & 0xffff };
  }

  complement(red: number, green: number, blue: number): Rgb {
    return this.wasm.tv_complement(red, green, blue) >>> 0;
  }

  // The control panel's RGB caption.
  rgbText(red: number, green: number, blue: number): string {
    return this.text(this.wasm.tv_rgb_text(red, green, blue));
  }

  // "#RRGGBB".
  hexText(red: number, green: number, blue: number): string {
    return this.text(this.wasm.tv_hex_text(red, green, blue));
  }

  // The name line's parts: what a picture without a file's name is called, and the size after
  // a picture's title (" · 6000 × 4000").
  dataPictureTitle(pasted: boolean): string {
    return this.text(this.wasm.tv_data_picture_title(pasted ? 1 : 0));
  }

  pictureSizeText(width: number, height: number): string {
    return this.text(this.wasm.tv_picture_size_text(width, height));
  }

  recipe(red: number, green: number, blue: number, quality: number): Recipe {
    const lines = this.text(this.wasm.tv_recipe(red, green, blue, quality));
    const labels: MixLabel[] = [];
    for (let label = 0; label < 4; ++label) {
      labels.push({
        shown: this.wasm.tv_label_shown(label) !== 0,
        paint: this.text(this.wasm.tv_label_paint(label)),
        color: this.wasm.tv_label_color(label) >>> 0,
        caption: this.text(this.wasm.tv_label_caption(label)),
        title: this.text(this.wasm.tv_label_title(label)),
        line: this.text(this.wasm.tv_label_line(label)),
      });
    }
    const paintLines = labels.filter((label) => label.shown).map((label) => label.line);
    return { red, green, blue, quality, lines, labels, paintLines };
  }

  // tintavo-mix's CSV (header and one record a colour, CRLF line ends) and JSON Lines for
  // colours with their names (the bytes as read) at a quality.
  csv(colours: { color: Rgb; nameBytes: Uint8Array }[], quality: number): string {
    let text = this.text(this.wasm.tv_csv_header());
    for (const colour of colours) {
      text += this.withName(colour, quality, this.wasm.tv_csv_record);
    }
    return text;
  }

  jsonLines(colours: { color: Rgb; nameBytes: Uint8Array }[], quality: number): string {
    let text = "";
    for (const colour of colours) {
      text += `${this.withName(colour, quality, this.wasm.tv_json_record)}\n`;
    }
    return text;
  }

  private withName(
    colour: { color: Rgb; nameBytes: Uint8Array },
    quality: number,
    form: (red: number, green: number, blue: number, quality: number, name: number, nameSize: number) => number,
  ): string {
    const size = colour.nameBytes.length;
    const pointer = this.wasm.tv_alloc(size);
    try {
      this.bytes().set(colour.nameBytes, pointer);
      const { color } = colour;
      return this.text(form(color >>> 16, (color >>> 8) & 0xff, color & 0xff, quality, pointer, size));
    } finally {
      this.wasm.tv_free(pointer);
    }
  }

  // The paint sets and their tubes: as JSON text (tintavo-mix --list-paints --json's, without
  // its line end) and parsed.
  paintSetsJson(): string {
    return this.text(this.wasm.tv_paint_sets_json());
  }

  paintSets(): PaintSetInfo[] {
    return JSON.parse(this.paintSetsJson()) as PaintSetInfo[];
  }

  // Chooses the tubes the next recipes mix from: those of `tubes` (indices into the set; every
  // tube when null), at most `maxTubes` (1 ... 4) a recipe, in whole parts adding up to
  // `quality`. Builds the table of mixtures (a few milliseconds) and returns its size; 0 for a
  // set that does not exist.
  choosePaints(set: number, tubes: number[] | null, quality: number, maxTubes: number): number {
    let low = 0;
    let high = 0;
    for (const tube of tubes ?? []) {
      if (tube >= 0 && tube < 32) {
        low |= 1 << tube;
      } else if (tube >= 32 && tube < 64) {
        high |= 1 << (tube - 32);
      }
    }
    if (tubes && low === 0 && high === 0) {
      high = 1 << 31; // tube 63, which no set has: a mask that chooses none rather than all
    }
    return this.wasm.tv_paint_choose(set, low, high, quality, maxTubes) >>> 0;
  }

  // The recipe of a colour from the chosen paints: as JSON text (the fields tintavo-mix writes
  // after the Parts' ones, in an object of their own; empty before any choice) and parsed.
  paintRecipeJson(red: number, green: number, blue: number): string {
    return this.text(this.wasm.tv_paint_recipe(red, green, blue));
  }

  paintRecipe(red: number, green: number, blue: number): PaintRecipeAnswer | null {
    const text = this.paintRecipeJson(red, green, blue);
    return text === "" ? null : (JSON.parse(text) as PaintRecipeAnswer);
  }

  // The colour a mixture of a set's tubes is predicted to have: as JSON text (tintavo-mix
  // --predict --json's; empty for a set or tube that does not exist, an amount that is not
  // positive, or no amounts) and parsed.
  predictJson(set: number, amounts: TubeAmount[]): string {
    const pointer = this.wasm.tv_alloc(16 * amounts.length);
    try {
      const pairs = new Float64Array(this.wasm.memory.buffer, pointer, 2 * amounts.length);
      amounts.forEach(({ tube, amount }, i) => pairs.set([tube, amount], 2 * i));
      return this.text(this.wasm.tv_paint_predict(set, pointer, amounts.length));
    } finally {
      this.wasm.tv_free(pointer);
    }
  }

  predict(set: number, amounts: TubeAmount[]): PaintPrediction | null {
    const text = this.predictJson(set, amounts);
    return text === "" ? null : (JSON.parse(text) as PaintPrediction);
  }

  // Where the paint sets' measurements come from, credited as their licences ask.
  paintCreditsText(): string {
    return this.text(this.wasm.tv_paint_credits_text());
  }

  // The text of the choice a painter starts with.
  defaultChoiceText(): string {
    return this.text(this.wasm.tv_choice_default_text());
  }

  // The choice's text, as the core writes it; null when it holds more tubes of one's own than
  // a choice keeps.
  choiceText(choice: PaintChoice): string | null {
    this.withText(choice.set, (set, size) => this.wasm.tv_choice_begin(set, size, choice.most));
    for (const tube of choice.tubes) {
      this.withText(tube, (pointer, size) => this.wasm.tv_choice_add_tube(pointer, size));
    }
    for (const own of choice.own) {
      const added = this.withText(own.name, (pointer, size) =>
        this.wasm.tv_choice_add_own(pointer, size, own.masstone, own.tint, own.tintParts, own.whiteParts),
      );
      if (added === 0) {
        return null;
      }
    }
    return this.text(this.wasm.tv_choice_text());
  }

  // Reads a choice's text and, when it holds one, makes it the current choice: the one the
  // finder, the recipes and the reach below are of.
  readChoice(text: string): ChoiceRead {
    const read = JSON.parse(this.readChoiceJson(text)) as
      | { problem: string }
      | {
          text: string;
          choice: Omit<PaintChoice, "own"> & {
            own: { name: string; masstone: string; tint: string; tint_parts: number; white_parts: number }[];
          };
        };
    if ("problem" in read) {
      return read;
    }
    const own = read.choice.own.map((tube) => ({
      name: tube.name,
      masstone: packed(tube.masstone),
      tint: packed(tube.tint),
      tintParts: tube.tint_parts,
      whiteParts: tube.white_parts,
    }));
    return { text: read.text, choice: { ...read.choice, own } };
  }

  readChoiceJson(text: string): string {
    return this.withText(text, (pointer, size) => this.text(this.wasm.tv_choice_read(pointer, size)));
  }

  // The current choice's paints, each with its masstone and a tint of `tintParts` of it in
  // `whiteParts` of white as the model predicts them; null before a choice is read.
  chosenPaints(tintParts: number, whiteParts: number): ChosenPaints | null {
    const text = this.chosenPaintsJson(tintParts, whiteParts);
    return text === "" ? null : (JSON.parse(text) as ChosenPaints);
  }

  chosenPaintsJson(tintParts: number, whiteParts: number): string {
    return this.text(this.wasm.tv_choice_paints(tintParts, whiteParts));
  }

  // Builds the current choice's finder at a quality (its table of mixtures; returns its size).
  chooseFinder(quality: number): number {
    return this.wasm.tv_choice_finder(quality) >>> 0;
  }

  // The recipe of a colour from the current choice's finder; null before there is one.
  choiceRecipe(red: number, green: number, blue: number): ChoiceRecipe | null {
    const text = this.choiceRecipeJson(red, green, blue);
    return text === "" ? null : (JSON.parse(text) as ChoiceRecipe);
  }

  choiceRecipeJson(red: number, green: number, blue: number): string {
    return this.text(this.wasm.tv_choice_recipe(red, green, blue));
  }

  // Works out which colours the current choice can mix within ΔE2000 5 (returns the number of
  // mixtures that tells; 0 before a choice is read).
  chooseReach(): number {
    return this.wasm.tv_choice_reach() >>> 0;
  }

  // Starts marking `width` × `height` RGBA pixels by the current reach.
  startMarking(rgba: Uint8Array | Uint8ClampedArray, width: number, height: number): ReachMarking {
    const pixels = this.wasm.tv_alloc(rgba.length);
    this.bytes().set(rgba, pixels);
    const marks = this.wasm.tv_alloc(width * height);
    return new ReachMarking(this.wasm, pixels, marks, width, height);
  }

  // The marks of every pixel at once.
  reachMarks(rgba: Uint8Array | Uint8ClampedArray, width: number, height: number): Uint8Array {
    const marking = this.startMarking(rgba, width, height);
    try {
      marking.mark(height);
      return marking.marks();
    } finally {
      marking.free();
    }
  }

  // The name of the picture format the first bytes of a file are in, when it is one browsers
  // commonly cannot decode ("HEIF (HEIC)", "JPEG XL", "TIFF" ...); "" for any other bytes.
  pictureFormat(head: Uint8Array): string {
    const pointer = this.wasm.tv_alloc(head.length);
    try {
      this.bytes().set(head, pointer);
      return this.text(this.wasm.tv_picture_format(pointer, head.length));
    } finally {
      this.wasm.tv_free(pointer);
    }
  }

  // How many of a file's first bytes tell whether it is a palette in a container.
  paletteHeadLength(): number {
    return this.wasm.tv_palette_head_length();
  }

  // Whether a file starting with `head` (all of it when `whole`) is a palette in a container
  // (a ZIP or XML), which the containers' module reads (containers.ts).
  isPaletteContainer(head: Uint8Array, whole: boolean): boolean {
    const size = Math.min(head.length, this.paletteHeadLength());
    const pointer = this.wasm.tv_alloc(size);
    try {
      this.bytes().set(head.subarray(0, size), pointer);
      return this.wasm.tv_palette_container(pointer, size, whole && size === head.length ? 1 : 0) === 1;
    } finally {
      this.wasm.tv_free(pointer);
    }
  }

  // Every colour and every bad line of a palette file or colour list, in order; or, for input
  // that is no palette at all, one notPalette entry.
  readPalette(bytes: Uint8Array): PaletteEntry[] {
    const pointer = this.wasm.tv_alloc(bytes.length);
    new Uint8Array(this.wasm.memory.buffer, pointer, bytes.length).set(bytes);
    const entries: PaletteEntry[] = [];
    try {
      this.wasm.tv_palette_file_open(pointer, bytes.length);
      for (;;) {
        const kind = this.wasm.tv_palette_file_next();
        if (kind === 0) {
          break;
        }
        const line = this.wasm.tv_entry_line();
        const textBytes = new Uint8Array(this.wasm.memory.buffer, this.wasm.tv_entry_text(), this.wasm.tv_entry_text_length()).slice();
        if (kind === 1) {
          const color = this.wasm.tv_entry_color() >>> 0;
          entries.push({ kind: "color", line, color, name: utf8.decode(textBytes), nameBytes: textBytes });
        } else if (kind === 2) {
          entries.push({ kind: "error", line, message: utf8.decode(textBytes), messageBytes: textBytes });
        } else {
          entries.push({ kind: "notPalette", reason: utf8.decode(textBytes), reasonBytes: textBytes });
        }
      }
    } finally {
      this.wasm.tv_palette_file_open(0, 0);
      this.wasm.tv_free(pointer);
    }
    return entries;
  }

  // Calls `use` with a UTF-8 copy of `text` in the module's memory (its pointer and length).
  private withText<T>(text: string, use: (pointer: number, size: number) => T): T {
    const bytes = utf8Encoder.encode(text);
    const pointer = this.wasm.tv_alloc(bytes.length);
    try {
      this.bytes().set(bytes, pointer);
      return use(pointer, bytes.length);
    } finally {
      this.wasm.tv_free(pointer);
    }
  }

  // The NUL-terminated UTF-8 text at `pointer`.
  private text(pointer: number): string {
    const memory = this.bytes();
    const end = memory.indexOf(0, pointer);
    // Short ASCII texts (every caption) are put together directly: a decoder call costs more
    // than the few characters.
    if (end - pointer <= 64) {
      let text = "";
      for (let i = pointer; i < end; ++i) {
        const byte = memory[i] as number;
        if (byte >= 0x80) {
          return utf8.decode(memory.subarray(pointer, end));
        }
        text += String.fromCharCode(byte);
      }
      return text;
    }
    return utf8.decode(memory.subarray(pointer, end));
  }

  // The module's memory as bytes; a new view only when the memory has grown.
  private bytes(): Uint8Array {
    if (this.memoryBytes.buffer !== this.wasm.memory.buffer) {
      this.memoryBytes = new Uint8Array(this.wasm.memory.buffer);
    }
    return this.memoryBytes;
  }
}

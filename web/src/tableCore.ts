// The core's palette table (web/wasm/Table.cpp) as the table's worker calls it, the messages
// between the page and that worker, and an instance of the core's module of a file's own (the
// table's worker and the mixing sheet each keep theirs). Nothing here works anything out: it
// moves bytes and text between the page and the module.

// The C library's output calls, which nothing the page calls in the core's module reaches
// (only a message before the module stops would): each answers "bad file descriptor". The
// page's core (core.ts) and the instances here import the same.
const kBadFileDescriptor = 8;
export const outputImports = {
  wasi_snapshot_preview1: {
    fd_close: () => kBadFileDescriptor,
    fd_seek: () => kBadFileDescriptor,
    fd_write: () => kBadFileDescriptor,
  },
};

export interface RawExports {
  memory: WebAssembly.Memory;
  _initialize(): void;
  tv_alloc(size: number): number;
  tv_free(pointer: number): void;
}

// A palette file read through a module (the core's or the containers'): both export these
// functions, from the same source (web/wasm/PaletteEntries.cpp).
export interface PaletteFileExports extends RawExports {
  tv_palette_file_open(data: number, size: number): void;
  tv_palette_file_next(): number;
  tv_entry_line(): number;
  tv_entry_color(): number;
  tv_entry_text(): number;
  tv_entry_text_length(): number;
}

// A started instance of the compiled module, its exports as `T` declares them.
export async function rawInstance<T extends RawExports>(module: WebAssembly.Module): Promise<T> {
  const instance = await WebAssembly.instantiate(module, outputImports);
  const exports = instance.exports as unknown as T;
  exports._initialize();
  return exports;
}

// The rows of a download written at a time.
const kDownloadRows = 10_000;
// The colours another reader read handed to the core at a time, so that the copy in the
// core's memory stays small.
const kLoadRows = 16_384;

const utf8 = new TextDecoder("utf-8");

// The NUL-terminated UTF-8 text at `pointer` in the module's memory.
export function textAt(memory: WebAssembly.Memory, pointer: number): string {
  const bytes = new Uint8Array(memory.buffer);
  return utf8.decode(bytes.subarray(pointer, bytes.indexOf(0, pointer)));
}

// One row as the table shows it.
export interface TableRow {
  color: number; // 0xRRGGBB
  name: string;
  hex: string;
  lines: string; // the recipe's shown lines, each with its line end
}

export interface TableOpened {
  rows: number;
  bad: string[]; // the first lines that are not colours, as tintavo-mix words them after the file's name
  notShown: string; // how many more there were, in its words; empty when none
  leftOut: number; // colours past the most rows the table keeps
  notPalette: string; // what the file looks like instead of a palette; empty for a palette
  maxBytes: number; // the largest file the table reads
  maxRows: number;
}

// The entries another reader read (the containers' module): the colours with their lines and
// names (each name's bytes, one after another, `nameSizes` telling where each ends), the lines
// that are not colours (each reason's bytes), what the lines count as that reader tells it
// (passed on to the table's core as it is), and, for input that is no palette, what it looks
// like (empty for a palette). The arrays are handed from worker to worker, not copied.
export interface ReadEntries {
  colors: Uint32Array;
  lines: Uint32Array;
  names: Uint8Array;
  nameSizes: Uint32Array;
  bad: { line: number; reason: Uint8Array }[];
  counting: number;
  notPalette: string;
}

// The buffers of `entries` that a message hands over.
export function entriesBuffers(entries: ReadEntries): ArrayBuffer[] {
  return [entries.colors, entries.lines, entries.names, entries.nameSizes].map((array) => array.buffer as ArrayBuffer);
}

export type ToTable =
  | { kind: "start"; module: WebAssembly.Module }
  // A palette file's bytes to read in place of the table's (at most the "started" answer's
  // maxBytes), or the entries read from one; answered by "opened".
  | { kind: "open"; id: number; bytes: ArrayBuffer }
  | { kind: "load"; id: number; entries: ReadEntries }
  // Rows at a quality: those in view, or those around them; a newer request for the same
  // range takes the place of one not yet answered.
  | { kind: "rows"; id: number; range: "view" | "around"; first: number; count: number; quality: number }
  | { kind: "download"; id: number; form: "csv" | "json"; quality: number };

export type FromTable =
  | { kind: "started"; maxBytes: number; maxRows: number }
  | { kind: "opened"; id: number; opened: TableOpened }
  | { kind: "rows"; id: number; first: number; quality: number; rows: TableRow[] }
  | { kind: "download"; id: number; file: Blob }
  | { kind: "failed"; message: string };

interface TableExports extends RawExports {
  tv_table_max_bytes(): number;
  tv_table_max_rows(): number;
  tv_table_read(data: number, size: number): number;
  tv_table_begin(counting: number): void;
  tv_table_add_colors(colors: number, lines: number, nameSizes: number, names: number, count: number): void;
  tv_table_add_bad(line: number, reason: number, size: number): void;
  tv_table_not_palette(): number;
  tv_table_rows_count(): number;
  tv_table_bad_count(): number;
  tv_table_bad_text(index: number): number;
  tv_table_not_shown(): number;
  tv_table_left_out(): number;
  tv_table_color(index: number): number;
  tv_table_name(index: number): number;
  tv_table_name_size(index: number): number;
  tv_table_rows(first: number, count: number, quality: number): number;
  tv_table_csv(first: number, count: number, quality: number): number;
  tv_table_json_lines(first: number, count: number, quality: number): number;
  tv_table_text_size(): number;
}

export class TableCore {
  private constructor(private readonly wasm: TableExports) {}

  static async start(module: WebAssembly.Module): Promise<TableCore> {
    return new TableCore(await rawInstance<TableExports>(module));
  }

  get maxBytes(): number {
    return this.wasm.tv_table_max_bytes() >>> 0;
  }

  get maxRows(): number {
    return this.wasm.tv_table_max_rows() >>> 0;
  }

  read(bytes: Uint8Array): TableOpened {
    const pointer = this.wasm.tv_alloc(bytes.length);
    try {
      new Uint8Array(this.wasm.memory.buffer, pointer, bytes.length).set(bytes);
      this.wasm.tv_table_read(pointer, bytes.length);
    } finally {
      this.wasm.tv_free(pointer);
    }
    return this.opened();
  }

  // The entries another reader read, in place of the table; input that is no palette leaves
  // the table as it is.
  load(entries: ReadEntries): TableOpened {
    if (entries.notPalette !== "") {
      return { ...this.opened(), notPalette: entries.notPalette };
    }
    this.wasm.tv_table_begin(entries.counting);
    const count = entries.colors.length;
    let nameAt = 0;
    for (let first = 0; first < count; first += kLoadRows) {
      const end = Math.min(first + kLoadRows, count);
      const sizes = entries.nameSizes.subarray(first, end);
      const namesSize = sizes.reduce((sum, size) => sum + size, 0);
      const words = end - first;
      // The colours, lines and name sizes as 32-bit words, then the names' bytes.
      const pointer = this.wasm.tv_alloc(12 * words + namesSize);
      try {
        const at = pointer >>> 2; // tv_alloc's blocks are aligned for any type
        const memoryWords = new Uint32Array(this.wasm.memory.buffer);
        memoryWords.set(entries.colors.subarray(first, end), at);
        memoryWords.set(entries.lines.subarray(first, end), at + words);
        memoryWords.set(sizes, at + 2 * words);
        new Uint8Array(this.wasm.memory.buffer).set(entries.names.subarray(nameAt, nameAt + namesSize), pointer + 12 * words);
        this.wasm.tv_table_add_colors(pointer, pointer + 4 * words, pointer + 8 * words, pointer + 12 * words, words);
      } finally {
        this.wasm.tv_free(pointer);
      }
      nameAt += namesSize;
    }
    for (const bad of entries.bad) {
      const pointer = this.wasm.tv_alloc(bad.reason.length);
      try {
        new Uint8Array(this.wasm.memory.buffer).set(bad.reason, pointer);
        this.wasm.tv_table_add_bad(bad.line, pointer, bad.reason.length);
      } finally {
        this.wasm.tv_free(pointer);
      }
    }
    return this.opened();
  }

  private opened(): TableOpened {
    const bad = [];
    for (let i = 0, count = this.wasm.tv_table_bad_count() >>> 0; i < count; ++i) {
      bad.push(this.text(this.wasm.tv_table_bad_text(i)));
    }
    return {
      rows: this.wasm.tv_table_rows_count() >>> 0,
      bad,
      notShown: this.text(this.wasm.tv_table_not_shown()),
      leftOut: this.wasm.tv_table_left_out() >>> 0,
      notPalette: this.text(this.wasm.tv_table_not_palette()),
      maxBytes: this.maxBytes,
      maxRows: this.maxRows,
    };
  }

  rows(first: number, count: number, quality: number): TableRow[] {
    const shown = this.text(this.wasm.tv_table_rows(first, count, quality)).split("\x1e");
    shown.pop(); // after the last row's separator
    return shown.map((row, i) => {
      const lineEnd = row.indexOf("\n");
      const index = first + i;
      const name = new Uint8Array(this.wasm.memory.buffer, this.wasm.tv_table_name(index), this.wasm.tv_table_name_size(index) >>> 0);
      return {
        color: this.wasm.tv_table_color(index) >>> 0,
        name: utf8.decode(name),
        hex: row.slice(0, lineEnd),
        lines: row.slice(lineEnd + 1),
      };
    });
  }

  // The whole file's download, as the bytes tintavo-mix prints, in parts of kDownloadRows rows
  // (the core holds the text of those rows only).
  download(form: "csv" | "json", quality: number): Blob {
    const parts: Uint8Array[] = [];
    const rows = this.wasm.tv_table_rows_count() >>> 0;
    for (let first = 0; first === 0 || first < rows; first += kDownloadRows) {
      const pointer =
        form === "csv"
          ? this.wasm.tv_table_csv(first, kDownloadRows, quality)
          : this.wasm.tv_table_json_lines(first, kDownloadRows, quality);
      parts.push(new Uint8Array(this.wasm.memory.buffer, pointer, this.wasm.tv_table_text_size() >>> 0).slice());
    }
    return new Blob(parts, { type: form === "csv" ? "text/csv" : "application/jsonl" });
  }

  private text(pointer: number): string {
    return textAt(this.wasm.memory, pointer);
  }
}

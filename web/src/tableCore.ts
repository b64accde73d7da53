// The core's palette table (web/wasm/Table.cpp) as the table's worker calls it, the messages
// between the page and that worker, and an instance of the core's module of a file's own (the
// table's worker and the mixing sheet each keep theirs). Nothing here works anything out: it
// moves bytes and text between the page and the module.

// The C library's output calls, which nothing called here reaches: each answers "bad file
// descriptor", as core.ts's instances do.
const kBadFileDescriptor = 8;
const imports = {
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

// A started instance of the compiled module, its exports as `T` declares them.
export async function rawInstance<T extends RawExports>(module: WebAssembly.Module): Promise<T> {
  const instance = await WebAssembly.instantiate(module, imports);
  const exports = instance.exports as unknown as T;
  exports._initialize();
  return exports;
}

// The rows of a download written at a time.
const kDownloadRows = 10_000;

const utf8 = new TextDecoder("utf-8");
const encoder = new TextEncoder();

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
  bad: { line: number; reason: string }[]; // the first lines that are not colours
  moreBad: number; // how many more there were
  leftOut: number; // colours past the most rows the table keeps
  notPalette: string; // what the file looks like instead of a palette; empty for a palette
  maxBytes: number; // the largest file the table reads
  maxRows: number;
}

// The entries another reader read (the containers' module): the colours with their lines and
// names (each name's bytes, one after another, `nameSizes` telling where each ends), and the
// lines that are not colours.
export interface ReadEntries {
  colors: Uint32Array;
  lines: Uint32Array;
  names: Uint8Array;
  nameSizes: Uint32Array;
  bad: { line: number; reason: string }[];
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
  tv_table_begin(): void;
  tv_table_add(rgb: number, line: number, name: number, size: number): void;
  tv_table_add_bad(line: number, reason: number, size: number): void;
  tv_table_not_palette(): number;
  tv_table_rows_count(): number;
  tv_table_bad_count(): number;
  tv_table_bad_line(index: number): number;
  tv_table_bad_reason(index: number): number;
  tv_table_more_bad(): number;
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

  load(entries: ReadEntries): TableOpened {
    this.wasm.tv_table_begin();
    const longest = Math.max(0, ...entries.bad.map((bad) => 3 * bad.reason.length), ...entries.nameSizes);
    const pointer = this.wasm.tv_alloc(longest);
    try {
      let at = 0;
      entries.colors.forEach((color, i) => {
        const size = entries.nameSizes[i] as number;
        new Uint8Array(this.wasm.memory.buffer, pointer, size).set(entries.names.subarray(at, at + size));
        at += size;
        this.wasm.tv_table_add(color, entries.lines[i] as number, pointer, size);
      });
      for (const bad of entries.bad) {
        const { written } = encoder.encodeInto(bad.reason, new Uint8Array(this.wasm.memory.buffer, pointer, longest));
        this.wasm.tv_table_add_bad(bad.line, pointer, written);
      }
    } finally {
      this.wasm.tv_free(pointer);
    }
    return this.opened();
  }

  private opened(): TableOpened {
    const bad = [];
    for (let i = 0, count = this.wasm.tv_table_bad_count() >>> 0; i < count; ++i) {
      bad.push({ line: this.wasm.tv_table_bad_line(i) >>> 0, reason: this.text(this.wasm.tv_table_bad_reason(i)) });
    }
    return {
      rows: this.wasm.tv_table_rows_count() >>> 0,
      bad,
      moreBad: this.wasm.tv_table_more_bad() >>> 0,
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

// Palette files in containers (Krita's .kpl and Procreate's .swatches, which are ZIPs, and
// LibreOffice's .soc, which is XML), read by the containers' module: the same palette reader
// as tintavo-mix's, with the libraries it needs, built for WebAssembly (wasm/Containers.cpp).
// The core tells a container by the file's first bytes; the module is fetched only when the
// first such file is opened (the service worker keeps it for offline use), so the first
// palette never waits for it. Its palette functions are the core's: the entries come out as
// core.readPalette gives them.
import type { Core, PaletteEntry } from "./core";

const kModuleFile = "tintavo-containers.wasm";
const utf8 = new TextDecoder("utf-8");

interface ContainerExports {
  memory: WebAssembly.Memory;
  _initialize(): void;
  tv_alloc(size: number): number;
  tv_free(pointer: number): void;
  tv_palette_file_open(data: number, size: number): void;
  tv_palette_file_next(): number;
  tv_entry_line(): number;
  tv_entry_color(): number;
  tv_entry_text(): number;
  tv_entry_text_length(): number;
  tv_out_of_memory_text(): number;
}

// How many of a file's first bytes the core tells a container by.
export function headLength(core: Core): number {
  return core.paletteHeadLength();
}

// Whether a file starting with `head` (all of it when `whole`) is a container, as the core's
// palette reader tells it.
export function isContainer(core: Core, head: Uint8Array, whole: boolean): boolean {
  return core.isPaletteContainer(head, whole);
}

// The C library's calls the module imports, none of which its reading needs: there is no
// environment (an empty one), and no clock, file or folder (each call answers "bad file
// descriptor", which the C library takes as an error); an exit ends the call.
function standIns(memory: () => WebAssembly.Memory, module: WebAssembly.Module): WebAssembly.Imports {
  const kBadFileDescriptor = 8;
  const zeros = (...pointers: number[]) => {
    const view = new DataView(memory().buffer);
    for (const pointer of pointers) {
      view.setUint32(pointer, 0, true);
    }
    return 0;
  };
  const known: Record<string, (...args: number[]) => number> = {
    environ_sizes_get: (count: number, size: number) => zeros(count, size),
    environ_get: () => 0,
    proc_exit: () => {
      throw new WebAssembly.RuntimeError("the palette reader stopped");
    },
  };
  const imports: Record<string, Record<string, (...args: number[]) => number>> = {};
  for (const { module: from, name, kind } of WebAssembly.Module.imports(module)) {
    if (kind === "function") {
      (imports[from] ??= {})[name] = known[name] ?? (() => kBadFileDescriptor);
    }
  }
  return imports;
}

// An instance of the containers' module. One whose reading ran out of its bounded memory (the
// module stops: a RuntimeError) is not used again; the next file gets a new instance.
class ContainerReader {
  private readonly wasm: ContainerExports;
  readonly outOfMemory: string;

  private constructor(instance: WebAssembly.Instance) {
    this.wasm = instance.exports as unknown as ContainerExports;
    this.wasm._initialize();
    this.outOfMemory = this.text(this.wasm.tv_out_of_memory_text());
  }

  static async start(module: WebAssembly.Module): Promise<ContainerReader> {
    let memory: WebAssembly.Memory | null = null;
    const instance = await WebAssembly.instantiate(
      module,
      standIns(() => memory as WebAssembly.Memory, module),
    );
    memory = (instance.exports as unknown as ContainerExports).memory;
    return new ContainerReader(instance);
  }

  // The entries of a palette file, as core.readPalette gives them.
  read(bytes: Uint8Array): PaletteEntry[] {
    const pointer = this.wasm.tv_alloc(bytes.length);
    if (pointer === 0) {
      return [{ kind: "notPalette", reason: this.outOfMemory, reasonBytes: new TextEncoder().encode(this.outOfMemory) }];
    }
    new Uint8Array(this.wasm.memory.buffer, pointer, bytes.length).set(bytes);
    const entries: PaletteEntry[] = [];
    this.wasm.tv_palette_file_open(pointer, bytes.length);
    for (;;) {
      const kind = this.wasm.tv_palette_file_next();
      if (kind === 0) {
        break;
      }
      const line = this.wasm.tv_entry_line();
      const textBytes = new Uint8Array(this.wasm.memory.buffer, this.wasm.tv_entry_text(), this.wasm.tv_entry_text_length()).slice();
      const text = utf8.decode(textBytes);
      if (kind === 1) {
        entries.push({ kind: "color", line, color: this.wasm.tv_entry_color() >>> 0, name: text, nameBytes: textBytes });
      } else if (kind === 2) {
        entries.push({ kind: "error", line, message: text, messageBytes: textBytes });
      } else {
        entries.push({ kind: "notPalette", reason: text, reasonBytes: textBytes });
      }
    }
    this.wasm.tv_palette_file_open(0, 0);
    this.wasm.tv_free(pointer);
    return entries;
  }

  private text(pointer: number): string {
    const memory = new Uint8Array(this.wasm.memory.buffer);
    return utf8.decode(memory.subarray(pointer, memory.indexOf(0, pointer)));
  }
}

// The compiled module, fetched once (compiled from its bytes when the server sends another
// type than application/wasm, as the core's is), and the instance that reads.
let compiled: Promise<WebAssembly.Module> | null = null;
let reader: ContainerReader | null = null;

async function compile(): Promise<WebAssembly.Module> {
  const response = await fetch(kModuleFile, { credentials: "same-origin" });
  if (!response.ok) {
    throw new Error(`HTTP ${response.status}`);
  }
  return WebAssembly.compile(await response.arrayBuffer());
}

async function containerReader(): Promise<ContainerReader> {
  compiled ??= compile();
  try {
    reader ??= await ContainerReader.start(await compiled);
  } catch (error) {
    compiled = null; // tried again with the next file
    throw error;
  }
  return reader;
}

// The entries of a container file as tintavo-mix reads them; or, when the containers' module
// cannot be had (offline before the page stored it), what went wrong; null for a file that
// is no container, which the core's own reader reads (the table's OtherReader, table.ts).
export async function readContainerFile(core: Core, bytes: Uint8Array): Promise<PaletteEntry[] | string | null> {
  if (!isContainer(core, bytes, true)) {
    return null;
  }
  let containers: ContainerReader;
  try {
    containers = await containerReader();
  } catch (error) {
    return `the reader of Krita, Procreate and LibreOffice palettes could not be loaded (${error instanceof Error ? error.message : String(error)}).`;
  }
  try {
    return containers.read(bytes);
  } catch (error) {
    if (!(error instanceof WebAssembly.RuntimeError)) {
      throw error;
    }
    // The module stopped, out of its memory: this instance is done with.
    reader = null;
    return [{ kind: "notPalette", reason: containers.outOfMemory, reasonBytes: new TextEncoder().encode(containers.outOfMemory) }];
  }
}

// The entries of any palette file as tintavo-mix reads it, containers included, or what went
// wrong (see readContainerFile).
export async function readPaletteFile(core: Core, bytes: Uint8Array): Promise<PaletteEntry[] | string> {
  return (await readContainerFile(core, bytes)) ?? core.readPalette(bytes);
}

// The files of a drop or a choice that are containers by their first bytes, whatever their
// names, so that they are read as palettes rather than tried as pictures. XML that the core
// names as a picture format (SVG) stays a picture, whose message says what to do with it.
const containerFiles = new WeakSet<File>();

export async function noteContainers(core: Core, files: File[]): Promise<void> {
  const length = headLength(core);
  for (const file of files) {
    try {
      const head = new Uint8Array(await file.slice(0, length).arrayBuffer());
      if (isContainer(core, head, file.size <= length) && core.pictureFormat(head) === "") {
        containerFiles.add(file);
      }
    } catch {
      // Unreadable: the opening says so.
    }
  }
}

export function isContainerFile(file: File): boolean {
  return containerFiles.has(file);
}

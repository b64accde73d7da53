// The containers' worker: reads palette files in containers (Krita's, Procreate's and
// LibreOffice's) with the containers' module (wasm/Containers.cpp), off the page's thread, so
// that a large palette never holds the page up. It fetches the module the first time a file
// comes (the service worker answers from its store offline) and answers each file with its
// entries in the form the table's worker loads (typed arrays, handed over rather than copied),
// or with why the module could not be had.
import { entriesBuffers, type PaletteFileExports, type ReadEntries } from "./tableCore";

export type ToContainers = { id: number; bytes: ArrayBuffer };
export type FromContainers = { id: number; entries: ReadEntries } | { id: number; problem: string };

interface ContainerExports extends PaletteFileExports {
  tv_palette_file_counting(): number;
  tv_out_of_memory_text(): number;
}

interface WorkerScope {
  onmessage: ((event: MessageEvent<ToContainers>) => void) | null;
  postMessage(message: FromContainers, transfer?: Transferable[]): void;
}
const scope = self as unknown as WorkerScope;

const kModuleFile = "tintavo-containers.wasm";
const utf8 = new TextDecoder("utf-8");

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

  // The entries of a palette file.
  read(bytes: Uint8Array): ReadEntries {
    const pointer = this.wasm.tv_alloc(bytes.length);
    if (pointer === 0) {
      return notPaletteEntries(this.outOfMemory);
    }
    new Uint8Array(this.wasm.memory.buffer, pointer, bytes.length).set(bytes);
    const colors = new Growing(Uint32Array);
    const lines = new Growing(Uint32Array);
    const nameSizes = new Growing(Uint32Array);
    const names = new Growing(Uint8Array);
    const bad: ReadEntries["bad"] = [];
    let notPalette = "";
    this.wasm.tv_palette_file_open(pointer, bytes.length);
    for (;;) {
      const kind = this.wasm.tv_palette_file_next();
      if (kind === 0) {
        break;
      }
      const text = new Uint8Array(this.wasm.memory.buffer, this.wasm.tv_entry_text(), this.wasm.tv_entry_text_length());
      if (kind === 1) {
        colors.push(this.wasm.tv_entry_color() >>> 0);
        lines.push(this.wasm.tv_entry_line());
        nameSizes.push(text.length);
        names.append(text);
      } else if (kind === 2) {
        bad.push({ line: this.wasm.tv_entry_line(), reason: text.slice() });
      } else {
        notPalette = utf8.decode(text);
      }
    }
    const counting = this.wasm.tv_palette_file_counting();
    this.wasm.tv_palette_file_open(0, 0);
    this.wasm.tv_free(pointer);
    return notPalette !== ""
      ? notPaletteEntries(notPalette)
      : { colors: colors.done(), lines: lines.done(), names: names.done(), nameSizes: nameSizes.done(), bad, counting, notPalette };
  }

  private text(pointer: number): string {
    const memory = new Uint8Array(this.wasm.memory.buffer);
    return utf8.decode(memory.subarray(pointer, memory.indexOf(0, pointer)));
  }
}

// A typed array that grows as values are added, its length doubled when full.
class Growing<T extends Uint8Array | Uint32Array> {
  private array: T;
  private length = 0;

  constructor(private readonly make: { new (length: number): T }) {
    this.array = new make(1024);
  }

  private room(more: number): void {
    if (this.length + more > this.array.length) {
      const grown = new this.make(Math.max(2 * this.array.length, this.length + more));
      grown.set(this.array);
      this.array = grown;
    }
  }

  push(value: number): void {
    this.room(1);
    this.array[this.length++] = value;
  }

  append(values: T): void {
    this.room(values.length);
    this.array.set(values, this.length);
    this.length += values.length;
  }

  // The values added, in an array of their own length.
  done(): T {
    return this.array.slice(0, this.length) as T;
  }
}

function notPaletteEntries(reason: string): ReadEntries {
  const none = new Uint32Array(0);
  return { colors: none, lines: none.slice(), names: new Uint8Array(0), nameSizes: none.slice(), bad: [], counting: 0, notPalette: reason };
}

// The compiled module, fetched once (compiled from its bytes, whatever type the server sends
// it as), and the instance that reads.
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

async function answer({ id, bytes }: ToContainers): Promise<FromContainers> {
  let containers: ContainerReader;
  try {
    containers = await containerReader();
  } catch (error) {
    return { id, problem: error instanceof Error ? error.message : String(error) };
  }
  try {
    return { id, entries: containers.read(new Uint8Array(bytes)) };
  } catch (error) {
    if (!(error instanceof WebAssembly.RuntimeError)) {
      throw error;
    }
    // The module stopped, out of its memory: this instance is done with.
    reader = null;
    return { id, entries: notPaletteEntries(containers.outOfMemory) };
  }
}

// One file at a time, in the order they came; each gets an answer, whatever happened.
let queue: Promise<void> = Promise.resolve();
scope.onmessage = (event) => {
  queue = queue.then(async () => {
    let reply: FromContainers;
    try {
      reply = await answer(event.data);
    } catch (error) {
      reply = { id: event.data.id, problem: error instanceof Error ? error.message : String(error) };
    }
    scope.postMessage(reply, "entries" in reply ? entriesBuffers(reply.entries) : []);
  });
};

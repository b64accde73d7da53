// Palette files in containers (Krita's .kpl and Procreate's .swatches, which are ZIPs, and
// LibreOffice's .soc, which is XML), read by the containers' module: the same palette reader
// as tintavo-mix's, with the libraries it needs, built for WebAssembly (wasm/Containers.cpp),
// in a worker of its own (containersWorker.ts). The core tells a container by the file's
// first bytes; the worker and the module are fetched only when the first such file is opened
// (the service worker keeps them for offline use), so the first palette never waits for them.
// The entries come out in the form the table's worker loads (tableCore.ts's ReadEntries).
import type { FromContainers, ToContainers } from "./containersWorker";
import type { Core } from "./core";
import type { ReadEntries } from "./tableCore";

// How many of a file's first bytes the core tells a container by.
export function headLength(core: Core): number {
  return core.paletteHeadLength();
}

// Whether a file starting with `head` (all of it when `whole`) is a container, as the core's
// palette reader tells it.
export function isContainer(core: Core, head: Uint8Array, whole: boolean): boolean {
  return core.isPaletteContainer(head, whole);
}

// The containers' worker (containersWorker.ts), started when the first such file is opened.
let worker: Worker | null = null;
let nextId = 0;
const waiting = new Map<number, (answer: FromContainers) => void>();

function containersWorker(): Worker {
  if (!worker) {
    worker = new Worker("tintavo-containers-worker.js");
    worker.onmessage = (event: MessageEvent<FromContainers>) => {
      waiting.get(event.data.id)?.(event.data);
      waiting.delete(event.data.id);
    };
    // A worker that cannot start (its script missing offline before it was stored) answers
    // every file waiting with that.
    worker.onerror = (event) => {
      event.preventDefault();
      for (const [id, done] of waiting) {
        done({ id, problem: event.message || "its worker did not start" });
      }
      waiting.clear();
      worker = null;
    };
  }
  return worker;
}

// The entries of a container file as tintavo-mix reads them; or, when the containers' module
// cannot be had (offline before the page stored it), what went wrong; null for a file that
// is no container, which the core's own reader reads (the table's OtherReader, table.ts).
export async function readContainerFile(core: Core, bytes: Uint8Array): Promise<ReadEntries | string | null> {
  if (!isContainer(core, bytes, true)) {
    return null;
  }
  const id = nextId++;
  const copy = bytes.slice().buffer;
  const answer = await new Promise<FromContainers>((resolve) => {
    waiting.set(id, resolve);
    containersWorker().postMessage({ id, bytes: copy } satisfies ToContainers, [copy]);
  });
  return "entries" in answer
    ? answer.entries
    : `the reader of Krita, Procreate and LibreOffice palettes could not be loaded (${answer.problem}).`;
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

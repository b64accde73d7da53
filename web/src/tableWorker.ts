// The palette table's worker: reads a palette file into the core's table (an instance of its
// own of the page's module), hands out the rows the page asks for with their recipes at a
// quality, and writes the whole file's downloads, all off the page's thread. Requests are
// answered in order, but for rows: a newer request for the rows in view (or for those around
// them) takes the place of one not yet answered, so that a quickly moved slider or a fast
// scroll is answered for its last view only.
import { type FromTable, TableCore, type ToTable } from "./tableCore";

interface WorkerScope {
  onmessage: ((event: MessageEvent<ToTable>) => void) | null;
  postMessage(message: FromTable, transfer?: Transferable[]): void;
}
const scope = self as unknown as WorkerScope;

type Request = Exclude<ToTable, { kind: "start" }>;

let core: TableCore | null = null;
const queue: Request[] = [];

function answer(request: Request): void {
  if (!core) {
    return;
  }
  if (request.kind === "open") {
    scope.postMessage({ kind: "opened", id: request.id, opened: core.read(new Uint8Array(request.bytes)) });
  } else if (request.kind === "load") {
    scope.postMessage({ kind: "opened", id: request.id, opened: core.load(request.entries) });
  } else if (request.kind === "rows") {
    const rows = core.rows(request.first, request.count, request.quality);
    scope.postMessage({ kind: "rows", id: request.id, first: request.first, quality: request.quality, rows });
  } else {
    scope.postMessage({ kind: "download", id: request.id, file: core.download(request.form, request.quality) });
  }
}

// One request a task: the messages that came in meanwhile are in the queue before the next.
const steps = new MessageChannel();
let scheduled = false;
function work(): void {
  if (!scheduled && core && queue.length > 0) {
    scheduled = true;
    steps.port2.postMessage(null);
  }
}
steps.port1.onmessage = () => {
  scheduled = false;
  const request = queue.shift();
  if (request) {
    try {
      answer(request);
    } catch (error: unknown) {
      scope.postMessage({ kind: "failed", message: String(error) });
    }
  }
  work();
};

scope.onmessage = ({ data }) => {
  if (data.kind === "start") {
    TableCore.start(data.module)
      .then((started) => {
        core = started;
        scope.postMessage({ kind: "started", maxBytes: started.maxBytes, maxRows: started.maxRows });
        work();
      })
      .catch((error: unknown) => scope.postMessage({ kind: "failed", message: String(error) }));
    return;
  }
  if (data.kind === "rows") {
    const pending = queue.findIndex((request) => request.kind === "rows" && request.range === data.range);
    if (pending >= 0) {
      queue.splice(pending, 1);
    }
  }
  queue.push(data);
  work();
};

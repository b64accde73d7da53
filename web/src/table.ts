// The palette table: a palette file's colours with their names, hexadecimal forms and recipes,
// read and worked out by the core in a worker of its own (tableWorker.ts), of which only the
// rows in view exist on the page. The rows are of one height (the stylesheet's), measured on
// the page; the table's margins stand for the rows above and below, and the table tells
// screen readers its number of rows and each row's place. A change of quality asks for the
// rows in view first; the others are asked for when they come into view. The downloads hold
// every colour of the file, as tintavo-mix writes them.
import { element } from "./dom";
import { css } from "./state";
import { entriesBuffers, type FromTable, type ReadEntries, type TableOpened, type TableRow, type ToTable } from "./tableCore";

// Rows asked for beyond the view on either side, as a share of the rows in view, so that a
// scroll of a screen shows rows already there.
const kPrefetchViews = 2;
// Rows kept on the page beyond the view on either side, for the keyboard's and the wheel's
// small steps.
const kOverscan = 3;
// The tallest the table's scrolled content is made: browsers lay out no element much taller
// than 30 million pixels, so a taller table scrolls through its rows in proportion.
const kMaxScrollHeight = 10_000_000;
// The most rows kept in memory on the page; the worker holds them all.
const kMaxCachedRows = 20_000;

export interface TableHooks {
  quality(): number;
}

// A palette file's entries as another reader reads them (the containers' module: see
// containers.ts), or what went wrong; null for a file that reader does not take, which the
// table's worker then reads.
export type OtherReader = (bytes: Uint8Array) => Promise<ReadEntries | string | null>;

export interface PaletteTable {
  // Reads a palette file into the table; what went wrong (the table shown then stays), or null
  // once its table shows.
  open(file: File, other: OtherReader): Promise<string | null>;
  // The quality slider moved: the rows in view are worked out again at its quality.
  qualityChanged(): void;
}

// Saves a file of the user's, made here: nothing is sent anywhere.
function download(file: Blob, name: string): void {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(file);
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

export function startTable(module: WebAssembly.Module, hooks: TableHooks): PaletteTable {
  const section = element<HTMLElement>("table-section");
  const title = element<HTMLHeadingElement>("table-title");
  const errors = element<HTMLUListElement>("table-errors");
  const table = element<HTMLTableElement>("table");
  const body = table.tBodies[0] as HTMLTableSectionElement;
  const head = table.tHead as HTMLTableSectionElement;
  const scroller = table.parentElement as HTMLElement;
  const csvButton = element<HTMLButtonElement>("download-csv");
  const jsonButton = element<HTMLButtonElement>("download-json");

  // The phone's stacked rows are laid out as a grid, which would take the table's meaning
  // from screen readers: the roles keep it.
  table.setAttribute("role", "table");
  for (const row of table.rows) {
    row.setAttribute("role", "row");
    row.setAttribute("aria-rowindex", "1");
  }
  for (const cell of head.querySelectorAll("th")) {
    cell.setAttribute("role", "columnheader");
  }
  // The rows scroll in a region of their own, which keys scroll once it has the focus.
  scroller.tabIndex = 0;
  scroller.setAttribute("role", "region");
  scroller.setAttribute("aria-labelledby", title.id);
  // So does the list of the file's bad lines, when it is longer than its box.
  errors.tabIndex = 0;
  errors.setAttribute("aria-label", "Lines that are not colours");

  const worker = new Worker("tintavo-table-worker.js");
  const post = (message: ToTable) =>
    worker.postMessage(message, message.kind === "open" ? [message.bytes] : message.kind === "load" ? entriesBuffers(message.entries) : []);
  // The bounds the core's table keeps, once the worker's core has started.
  const started = new Promise<{ maxBytes: number; maxRows: number }>((resolve) => {
    const answered = (event: MessageEvent<FromTable>) => {
      if (event.data.kind === "started") {
        worker.removeEventListener("message", answered);
        resolve(event.data);
      }
    };
    worker.addEventListener("message", answered);
  });
  post({ kind: "start", module });

  let nextId = 1;
  const waiting = new Map<number, (answer: FromTable) => void>();
  const ask = (message: ToTable & { id: number }) =>
    new Promise<FromTable>((resolve) => {
      waiting.set(message.id, resolve);
      post(message);
    });

  let rowCount = 0;
  let paletteName = "palette";
  let quality = hooks.quality();
  // Rows as the worker answered them, with the quality of their recipes: rows of another
  // quality are shown until the new ones come.
  let cache = new Map<number, TableRow & { quality: number }>();
  let askedKey = ""; // the rows asked for last, not to ask again while they come
  let rowHeight = 0;
  let frame = 0;
  let shownKey = "";

  function rendered(): void {
    frame = 0;
    layout();
  }
  const relayout = () => {
    if (!frame) {
      frame = requestAnimationFrame(rendered);
    }
  };

  // The rows [first, end) the view shows, where the table's top goes in the scrolled content,
  // and the content's height.
  function view(): { first: number; end: number; top: number; height: number } {
    const headHeight = head.getBoundingClientRect().height;
    const height = rowHeight > 0 ? headHeight + rowCount * rowHeight : 0;
    const shownHeight = Math.min(height, kMaxScrollHeight);
    const viewHeight = scroller.clientHeight;
    const range = Math.max(shownHeight - viewHeight, 0);
    // Where the view's top is in the table as laid out whole.
    const virtualTop = range > 0 ? (Math.min(scroller.scrollTop, range) / range) * Math.max(height - viewHeight, 0) : 0;
    if (rowHeight === 0) {
      return { first: 0, end: Math.min(rowCount, 30), top: 0, height: 0 };
    }
    const first = Math.max(Math.floor((virtualTop - headHeight) / rowHeight) - kOverscan, 0);
    const end = Math.min(Math.ceil((virtualTop + viewHeight - headHeight) / rowHeight) + kOverscan, rowCount);
    return { first, end, top: scroller.scrollTop - virtualTop + first * rowHeight, height: shownHeight };
  }

  function makeRow(index: number, row: (TableRow & { quality: number }) | undefined): HTMLTableRowElement {
    const tr = document.createElement("tr");
    tr.setAttribute("role", "row");
    tr.setAttribute("aria-rowindex", String(index + 2)); // the heading's row is the first
    const cells = [0, 1, 2, 3].map(() => {
      const cell = document.createElement("td");
      cell.setAttribute("role", "cell");
      tr.append(cell);
      return cell;
    });
    const [swatchCell, nameCell, hexCell, recipeCell] = cells as [
      HTMLTableCellElement,
      HTMLTableCellElement,
      HTMLTableCellElement,
      HTMLTableCellElement,
    ];
    const swatch = document.createElement("span");
    swatch.className = "swatch";
    swatchCell.append(swatch);
    const lines = document.createElement("pre");
    recipeCell.append(lines);
    if (row) {
      swatch.style.background = css(row.color);
      nameCell.textContent = row.name;
      hexCell.textContent = row.hex;
      lines.textContent = row.lines;
    } else {
      tr.setAttribute("aria-busy", "true");
    }
    return tr;
  }

  // The rows' height, from a row on the page that shows a colour; 0 while none does.
  function measure(): void {
    const row = [...body.rows].find((shown) => !shown.hasAttribute("aria-busy"));
    if (row) {
      rowHeight = row.getBoundingClientRect().height;
    }
  }

  // Shows the rows in view, from what the worker has answered, and asks it for those missing
  // or of another quality.
  function layout(): void {
    if (rowCount === 0) {
      body.replaceChildren();
      table.style.margin = "";
      return;
    }
    const measured = rowHeight > 0;
    const { first, end, top, height } = view();
    let missing = false;
    let stale = false;
    const qualities = [];
    for (let index = first; index < end; ++index) {
      const row = cache.get(index);
      missing ||= !row;
      stale ||= !row || row.quality !== quality;
      qualities.push(row?.quality ?? 0);
    }
    const key = `${first} ${end} ${qualities.join(",")}`;
    // The rows are made again only when what they show changed; the first rows wait for
    // their colours.
    if (key !== shownKey && (measured || !missing)) {
      const rows = [];
      for (let index = first; index < end; ++index) {
        rows.push(makeRow(index, cache.get(index)));
      }
      body.replaceChildren(...rows);
      shownKey = key;
    }
    if (!measured) {
      measure();
      if (rowHeight > 0) {
        relayout();
      }
    } else {
      const tableTop = Math.max(top, 0);
      table.style.marginTop = `${tableTop}px`;
      table.style.marginBottom = `${Math.max(height - tableTop - table.getBoundingClientRect().height, 0)}px`;
    }
    table.dataset.quality = stale ? "" : String(quality);
    table.setAttribute("aria-busy", stale ? "true" : "false");
    if (stale) {
      askRows(first, end);
    }
  }

  function askRows(first: number, end: number): void {
    const extra = Math.max(end - first, 10) * kPrefetchViews;
    const from = Math.max(first - extra, 0);
    const to = Math.min(end + extra, rowCount);
    const key = `${first} ${end} ${quality}`;
    if (key === askedKey) {
      return;
    }
    askedKey = key;
    // The rows in view first, then those around them.
    post({ kind: "rows", id: nextId++, range: "view", first, count: end - first, quality });
    post({ kind: "rows", id: nextId++, range: "around", first: from, count: to - from, quality });
  }

  worker.onmessage = ({ data }: MessageEvent<FromTable>) => {
    if (data.kind === "failed") {
      errors.replaceChildren(
        Object.assign(document.createElement("li"), { textContent: `The table could not be worked out: ${data.message}` }),
      );
      for (const resolve of waiting.values()) {
        resolve(data);
      }
      waiting.clear();
      return;
    }
    if (data.kind === "rows") {
      if (cache.size > kMaxCachedRows) {
        cache = new Map([...cache].filter(([, row]) => row.quality === quality).slice(-kMaxCachedRows / 2));
      }
      data.rows.forEach((row, i) => {
        // An answer for a quality since left fills only rows not yet there.
        if (data.quality === quality || !cache.has(data.first + i)) {
          cache.set(data.first + i, { ...row, quality: data.quality });
        }
      });
      layout();
      return;
    }
    if (data.kind === "started") {
      return;
    }
    const resolve = waiting.get(data.id);
    waiting.delete(data.id);
    resolve?.(data);
  };

  function showErrors(opened: TableOpened): void {
    const items = [...opened.bad];
    if (opened.notShown !== "") {
      items.push(opened.notShown);
    }
    if (opened.leftOut > 0) {
      items.push(`The table holds ${opened.maxRows} colours: the ${opened.leftOut} after them were left out.`);
    }
    errors.replaceChildren(...items.map((text) => Object.assign(document.createElement("li"), { textContent: text })));
  }

  async function open(file: File, other: OtherReader): Promise<string | null> {
    const { maxBytes } = await started;
    if (file.size > maxBytes) {
      return `${file.name}: this palette file is larger than ${maxBytes / 1024 / 1024} MB, the most Tintavo reads.`;
    }
    let bytes: Uint8Array;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch {
      return `${file.name}: this file cannot be read.`;
    }
    const read = await other(bytes);
    if (typeof read === "string") {
      return `${file.name}: ${read}`;
    }
    const answer = read
      ? await ask({ kind: "load", id: nextId++, entries: read })
      : await ask({ kind: "open", id: nextId++, bytes: bytes.buffer as ArrayBuffer });
    if (answer.kind !== "opened") {
      return `${file.name}: this file cannot be read.`;
    }
    const { opened } = answer;
    if (opened.notPalette !== "") {
      // One line, as tintavo-mix says it.
      return `${file.name}: not a palette file (${opened.notPalette})`;
    }
    rowCount = opened.rows;
    paletteName = file.name.replace(/\.[^.]*$/, "") || "palette";
    cache = new Map();
    shownKey = "";
    body.replaceChildren();
    table.setAttribute("aria-rowcount", String(rowCount + 1));
    title.textContent = file.name;
    showErrors(opened);
    section.hidden = false;
    scroller.scrollTop = 0;
    // The first rows come before the table shows any.
    quality = hooks.quality();
    const id = nextId++;
    askedKey = "";
    const shown = new Promise<void>((resolve) => {
      const first = (event: MessageEvent<FromTable>) => {
        if (event.data.kind === "rows" && event.data.id >= id) {
          worker.removeEventListener("message", first);
          resolve();
        }
      };
      worker.addEventListener("message", first);
    });
    post({ kind: "rows", id, range: "view", first: 0, count: Math.min(rowCount, 30), quality });
    if (rowCount > 0) {
      await shown;
    } else {
      layout();
    }
    reveal();
    return null;
  }

  // The table brought into sight once a file opens, its title and first rows: on a phone, or
  // below a laptop's fold, it would otherwise open where the painter does not see it.
  function reveal(): void {
    const top = section.getBoundingClientRect().top;
    const firstRow = body.rows[0];
    const bottom = (firstRow ?? title).getBoundingClientRect().bottom;
    if (top < 0 || bottom > window.innerHeight) {
      section.scrollIntoView({ block: "start", behavior: "instant" });
    }
  }

  async function save(form: "csv" | "json"): Promise<void> {
    const answer = await ask({ kind: "download", id: nextId++, form, quality: hooks.quality() });
    if (answer.kind === "download") {
      download(answer.file, form === "csv" ? `${paletteName}.csv` : `${paletteName}.jsonl`);
    }
  }

  csvButton.addEventListener("click", () => void save("csv"));
  jsonButton.addEventListener("click", () => void save("json"));
  scroller.addEventListener("scroll", relayout, { passive: true });
  // The rows' height follows the page's width: measured again.
  new ResizeObserver(() => {
    if (rowHeight > 0) {
      measure();
      relayout();
    }
  }).observe(scroller);

  return {
    open,
    qualityChanged(): void {
      quality = hooks.quality();
      if (rowCount > 0 && !section.hidden) {
        layout();
      }
    },
  };
}

// The mixing sheet: the colours a painter keeps, each with its name, where on a picture it
// was picked, its recipe at the quality slider's quality and its recipe from the painter's
// paints (the Paints panel's choice); renamed, removed and reordered by buttons and keys, with
// undo and redo; opened from a palette file, saved as a GIMP palette, exported as tintavo-mix's
// CSV (--paints's, with the paints' columns), printed; kept in the browser between visits. The sheet itself is the desktop's model in
// the core (web/wasm/Sheet.cpp, an instance of the core's module of its own): the page only
// shows what it answers.
import { element } from "./dom";
import { css } from "./state";
import { type RawExports, type ReadEntries, rawInstance, textAt } from "./tableCore";

interface SheetExports extends RawExports {
  tv_sheet_max_entries(): number;
  tv_sheet_add(rgb: number): number;
  tv_sheet_add_picked(rgb: number, picture: number, size: number, x: number, y: number): number;
  tv_sheet_remove(index: number): number;
  tv_sheet_move_up(index: number): number;
  tv_sheet_move_down(index: number): number;
  tv_sheet_rename(index: number, name: number, size: number): number;
  tv_sheet_undo(): number;
  tv_sheet_redo(): number;
  tv_sheet_can_undo(): number;
  tv_sheet_can_redo(): number;
  tv_sheet_focus(): number;
  tv_sheet_size(): number;
  tv_sheet_color(index: number): number;
  tv_sheet_name(index: number): number;
  tv_sheet_has_source(index: number): number;
  tv_sheet_source_text(index: number): number;
  tv_sheet_source_picture(index: number): number;
  tv_sheet_source_x(index: number): number;
  tv_sheet_source_y(index: number): number;
  tv_sheet_gpl(name: number, size: number): number;
  tv_sheet_csv_header(quality: number): number;
  tv_sheet_csv_records(first: number, count: number, quality: number): number;
  tv_sheet_file_name(): number;
  tv_sheet_recipe_lines(index: number, quality: number): number;
  tv_sheet_read(data: number, size: number): number;
  tv_sheet_restore(filed: number, name: number, size: number, unsaved: number): void;
  tv_sheet_filed(): number;
  tv_sheet_unsaved(): number;
  tv_sheet_saved(): void;
  tv_sheet_open(data: number, size: number, name: number, nameSize: number): number;
  tv_sheet_open_begin(counting: number): void;
  tv_sheet_open_color(rgb: number, name: number, size: number): void;
  tv_sheet_open_bad(line: number, reason: number, size: number): void;
  tv_sheet_open_end(reason: number, reasonSize: number, name: number, nameSize: number): number;
  tv_sheet_open_message(): number;
  tv_sheet_paints(text: number, size: number): number;
  tv_sheet_paints_title(quality: number): number;
  tv_sheet_paint_lines(index: number, quality: number): number;
  tv_sheet_paint_predicted(): number;
  tv_table_max_bytes(): number;
  tv_hex_text(red: number, green: number, blue: number): number;
}

// What the page's picks tell (main.ts dispatches it on the document as "tintavo:picked").
export interface PickedDetail {
  rgb: number; // 0xRRGGBB
  hex: string;
  picture: string; // the picture's file name; "" for the palette
  x: number; // the picture's (or the palette's) pixel
  y: number;
}

export interface SheetHooks {
  quality(): number;
  // The Paints panel's choice of paints as the core's text of it (paints::ChoiceText), which
  // the real-paint recipes are from; "" while it has none. The panel tells a change by a
  // "tintavo:paints-chosen" event on the document.
  paints(): string;
  // A container file's entries as the containers' module reads them, what went wrong, or
  // null for a file that is no container (containers.ts's readContainerFile).
  readContainer(bytes: Uint8Array): Promise<ReadEntries | string | null>;
}

export interface MixingSheet {
  qualityChanged(): void;
}

// Where the sheet is kept between visits: its GIMP palette, as it is saved; and beside it
// whether it has a file of its own, under what name, and whether it has unsaved changes.
const kStoreKey = "tintavo-sheet";
const kStateKey = "tintavo-sheet-file";
const utf8 = new TextEncoder();
// The real-paint recipes are worked out a slice of about this long at a time, so that a long
// sheet never holds up the page.
const kPaintSliceMs = 12;
const kQualityRestMs = 150;

interface KeptState {
  filed: boolean;
  name: string;
  unsaved: boolean;
}

class SheetCore {
  constructor(private readonly wasm: SheetExports) {}

  private text(pointer: number): string {
    return textAt(this.wasm.memory, pointer);
  }

  private withText<T>(text: string, use: (pointer: number, size: number) => T): T {
    return this.withBytes(utf8.encode(text), use);
  }

  private withBytes<T>(bytes: Uint8Array, use: (pointer: number, size: number) => T): T {
    const pointer = this.wasm.tv_alloc(bytes.length);
    try {
      new Uint8Array(this.wasm.memory.buffer, pointer, bytes.length).set(bytes);
      return use(pointer, bytes.length);
    } finally {
      this.wasm.tv_free(pointer);
    }
  }

  get maxEntries(): number {
    return this.wasm.tv_sheet_max_entries() >>> 0;
  }
  get size(): number {
    return this.wasm.tv_sheet_size() >>> 0;
  }
  get canUndo(): boolean {
    return this.wasm.tv_sheet_can_undo() !== 0;
  }
  get canRedo(): boolean {
    return this.wasm.tv_sheet_can_redo() !== 0;
  }
  get focus(): number {
    return this.wasm.tv_sheet_focus();
  }

  add(picked: PickedDetail): boolean {
    if (picked.picture === "") {
      return this.wasm.tv_sheet_add(picked.rgb) !== 0;
    }
    return (
      this.withText(picked.picture, (pointer, size) => this.wasm.tv_sheet_add_picked(picked.rgb, pointer, size, picked.x, picked.y)) !== 0
    );
  }
  remove(index: number): boolean {
    return this.wasm.tv_sheet_remove(index) !== 0;
  }
  moveUp(index: number): boolean {
    return this.wasm.tv_sheet_move_up(index) !== 0;
  }
  moveDown(index: number): boolean {
    return this.wasm.tv_sheet_move_down(index) !== 0;
  }
  rename(index: number, name: string): boolean {
    return this.withText(name, (pointer, size) => this.wasm.tv_sheet_rename(index, pointer, size)) !== 0;
  }
  undo(): boolean {
    return this.wasm.tv_sheet_undo() !== 0;
  }
  redo(): boolean {
    return this.wasm.tv_sheet_redo() !== 0;
  }

  // Where an entry was picked: its picture's name and pixel; null for one picked elsewhere.
  spot(index: number): { picture: string; x: number; y: number } | null {
    if (this.wasm.tv_sheet_has_source(index) === 0) {
      return null;
    }
    return {
      picture: this.text(this.wasm.tv_sheet_source_picture(index)),
      x: this.wasm.tv_sheet_source_x(index),
      y: this.wasm.tv_sheet_source_y(index),
    };
  }
  entry(index: number, quality: number): { color: number; hex: string; name: string; source: string; lines: string } {
    const color = this.wasm.tv_sheet_color(index) >>> 0;
    return {
      color,
      hex: this.text(this.wasm.tv_hex_text(color >>> 16, (color >>> 8) & 0xff, color & 0xff)),
      name: this.text(this.wasm.tv_sheet_name(index)),
      source: this.wasm.tv_sheet_has_source(index) !== 0 ? this.text(this.wasm.tv_sheet_source_text(index)) : "",
      lines: this.text(this.wasm.tv_sheet_recipe_lines(index, quality)),
    };
  }

  recipeLines(index: number, quality: number): string {
    return this.text(this.wasm.tv_sheet_recipe_lines(index, quality));
  }

  fileName(): string {
    return this.text(this.wasm.tv_sheet_file_name());
  }
  gpl(paletteName: string): string {
    return this.withText(paletteName, (pointer, size) => this.text(this.wasm.tv_sheet_gpl(pointer, size)));
  }
  csvHeader(quality: number): string {
    return this.text(this.wasm.tv_sheet_csv_header(quality));
  }
  csvRecords(first: number, count: number, quality: number): string {
    return this.text(this.wasm.tv_sheet_csv_records(first, count, quality));
  }
  // Reads the sheet back from its kept text; why it did not read, or "".
  read(text: string): string {
    return this.withText(text, (pointer, size) => this.text(this.wasm.tv_sheet_read(pointer, size)));
  }
  restore(kept: KeptState): void {
    this.withText(kept.name, (pointer, size) => this.wasm.tv_sheet_restore(kept.filed ? 1 : 0, pointer, size, kept.unsaved ? 1 : 0));
  }
  get kept(): KeptState {
    return { filed: this.wasm.tv_sheet_filed() !== 0, name: this.fileName(), unsaved: this.unsaved };
  }
  get unsaved(): boolean {
    return this.wasm.tv_sheet_unsaved() !== 0;
  }
  saved(): void {
    this.wasm.tv_sheet_saved();
  }
  get maxFileBytes(): number {
    return this.wasm.tv_table_max_bytes() >>> 0;
  }

  // Opens a palette file's bytes as the sheet: whether it opened, and why not or what was left
  // out ("" when it opened whole).
  open(bytes: Uint8Array, name: string): { opened: boolean; message: string } {
    const pointer = this.wasm.tv_alloc(bytes.length);
    if (pointer === 0) {
      return { opened: false, message: "There is not memory enough to read it in this browser." };
    }
    try {
      new Uint8Array(this.wasm.memory.buffer, pointer, bytes.length).set(bytes);
      const opened = this.withText(name, (at, size) => this.wasm.tv_sheet_open(pointer, bytes.length, at, size)) !== 0;
      return { opened, message: this.text(this.wasm.tv_sheet_open_message()) };
    } finally {
      this.wasm.tv_free(pointer);
    }
  }
  // The same for the entries another reader read (the containers' module).
  openEntries(entries: ReadEntries, name: string): { opened: boolean; message: string } {
    this.wasm.tv_sheet_open_begin(entries.counting);
    let nameAt = 0;
    entries.colors.forEach((color, index) => {
      const size = entries.nameSizes[index] ?? 0;
      // The name's bytes as read: the sheet makes each a sheet name.
      this.withBytes(entries.names.subarray(nameAt, nameAt + size), (pointer, length) =>
        this.wasm.tv_sheet_open_color(color, pointer, length),
      );
      nameAt += size;
    });
    for (const bad of entries.bad) {
      this.withBytes(bad.reason, (pointer, length) => this.wasm.tv_sheet_open_bad(bad.line, pointer, length));
    }
    const opened =
      this.withText(entries.notPalette, (reason, reasonSize) =>
        this.withText(name, (at, size) => this.wasm.tv_sheet_open_end(reason, reasonSize, at, size)),
      ) !== 0;
    return { opened, message: this.text(this.wasm.tv_sheet_open_message()) };
  }

  // The painter's paints the real-paint recipes are from ("" for none); whether a choice was taken.
  usePaints(choice: string): boolean {
    return this.withText(choice, (pointer, size) => this.wasm.tv_sheet_paints(pointer, size)) !== 0;
  }
  paintsTitle(quality: number): string {
    return this.text(this.wasm.tv_sheet_paints_title(quality));
  }
  // An entry's real-paint recipe as the desktop's sheet shows it, and the mixture's colour.
  paintRecipe(index: number, quality: number): { lines: string; predicted: number | null } {
    const lines = this.text(this.wasm.tv_sheet_paint_lines(index, quality));
    const predicted = this.wasm.tv_sheet_paint_predicted();
    return { lines, predicted: predicted < 0 ? null : predicted };
  }
}

// What was kept beside the sheet's text; a kept state that does not read is none.
function keptState(): KeptState {
  try {
    if (localStorage.getItem(kStateKey) === null) {
      // Kept before the page noted it: not known to be saved.
      return { filed: false, name: "", unsaved: true };
    }
    const kept = JSON.parse(localStorage.getItem(kStateKey) ?? "null") as Partial<KeptState> | null;
    return { filed: kept?.filed === true, name: typeof kept?.name === "string" ? kept.name : "", unsaved: kept?.unsaved === true };
  } catch {
    // Not known to be saved either.
    return { filed: false, name: "", unsaved: true };
  }
}

type Answer = "save" | "discard" | "cancel";

// The desktop's question before the sheet is put away, as a modal dialog: Save (the default),
// Discard or Cancel (and Escape).
function makeQuestion(parent: HTMLElement): { ask(then: (answer: Answer) => void): void } {
  const dialog = document.createElement("dialog");
  dialog.className = "sheet-question";
  const text = document.createElement("p");
  text.id = "sheet-question-text";
  text.textContent = "Save changes to the mixing sheet?";
  dialog.setAttribute("aria-labelledby", text.id);
  const buttons = document.createElement("div");
  buttons.className = "buttons";
  let then: ((answer: Answer) => void) | null = null;
  const answer = (given: Answer) => {
    const done = then;
    then = null;
    dialog.close();
    done?.(given);
  };
  for (const [given, label] of [
    ["save", "Save"],
    ["discard", "Discard"],
    ["cancel", "Cancel"],
  ] as const) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.addEventListener("click", () => answer(given));
    buttons.append(button);
  }
  dialog.addEventListener("cancel", (event) => {
    event.preventDefault();
    answer("cancel");
  });
  dialog.append(text, buttons);
  parent.append(dialog);
  return {
    ask(next) {
      then = next;
      dialog.showModal();
      (buttons.firstElementChild as HTMLElement).focus();
    },
  };
}

function download(text: string, name: string, type: string): void {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([text], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

export async function startSheet(module: WebAssembly.Module, hooks: SheetHooks): Promise<MixingSheet> {
  const core = new SheetCore(await rawInstance<SheetExports>(module));
  const section = element<HTMLElement>("sheet");
  const message = element<HTMLParagraphElement>("sheet-message");
  const empty = element<HTMLParagraphElement>("sheet-empty");
  const list = element<HTMLOListElement>("sheet-entries");
  const quality = element<HTMLSpanElement>("sheet-quality");
  const addButton = element<HTMLButtonElement>("sheet-add");
  const undoButton = element<HTMLButtonElement>("sheet-undo");
  const redoButton = element<HTMLButtonElement>("sheet-redo");
  const saveButton = element<HTMLButtonElement>("sheet-save");
  const csvButton = element<HTMLButtonElement>("sheet-csv");
  const printButton = element<HTMLButtonElement>("sheet-print");
  const openButton = element<HTMLButtonElement>("sheet-open");
  let picked: PickedDetail | null = null;
  // The real-paint recipes shown: which rendering they belong to, and the entry to go on at.
  let paintsRun = 0;
  // Counts the renderings, which follow every change of the sheet or of the paints.
  let version = 0;
  // A change of quality works the real-paint recipes out again once the slider rests.
  let qualityRest = 0;

  const stem = () => core.fileName().replace(/\.gpl$/, "");

  // Counts the changes kept, so that an open that waited on its file knows the sheet changed.
  let keptChanges = 0;
  function keep(): void {
    keptChanges += 1;
    try {
      localStorage.setItem(kStoreKey, core.gpl(stem()));
      localStorage.setItem(kStateKey, JSON.stringify(core.kept));
    } catch {
      message.textContent = "The mixing sheet cannot be kept in this browser (its storage is full or turned off): save it as a file.";
    }
  }

  // Every entry again, from the core; the focus goes back to the same control of the entry
  // the change concerned.
  function render(focusAction: string | null = null): void {
    version += 1;
    const count = core.size;
    const q = hooks.quality();
    quality.textContent = String(q);
    const paintsTitle = core.paintsTitle(q);
    const items = [];
    for (let index = 0; index < count; ++index) {
      const entry = core.entry(index, q);
      const item = document.createElement("li");
      item.dataset.index = String(index);
      const swatch = document.createElement("span");
      swatch.className = "swatch";
      swatch.style.background = css(entry.color);
      const name = document.createElement("input");
      name.type = "text";
      name.className = "sheet-name";
      name.value = entry.name;
      name.dataset.action = "name";
      name.autocomplete = "off";
      name.setAttribute("aria-label", `Name of colour ${index + 1}`);
      const hex = document.createElement("span");
      hex.className = "sheet-hex";
      hex.textContent = entry.hex;
      const head = document.createElement("div");
      head.className = "sheet-head";
      head.append(swatch, name, hex);
      const parts: HTMLElement[] = [head];
      if (entry.source !== "") {
        const source = document.createElement("p");
        source.className = "sheet-source";
        // "picked at 12, 40 of photo.jpg", as the sheet's file notes it, as a sentence.
        source.textContent = entry.source.charAt(0).toUpperCase() + entry.source.slice(1);
        parts.push(source);
      }
      const lines = document.createElement("pre");
      lines.textContent = entry.lines;
      parts.push(lines);
      if (paintsTitle !== "") {
        // The recipe from the painter's paints, worked out by showPaints.
        const paints = document.createElement("div");
        paints.className = "sheet-paints";
        const title = document.createElement("p");
        title.className = "sheet-paints-title";
        title.textContent = paintsTitle;
        const mixed = document.createElement("span");
        mixed.className = "swatch";
        mixed.hidden = true;
        const paintLines = document.createElement("pre");
        paintLines.setAttribute("aria-busy", "true");
        paints.append(title, mixed, paintLines);
        parts.push(paints);
      }
      const buttons = document.createElement("div");
      buttons.className = "sheet-buttons";
      for (const [action, label, text, disabled] of [
        ["up", `Move colour ${index + 1} up`, "Up", index === 0],
        ["down", `Move colour ${index + 1} down`, "Down", index === count - 1],
        ["remove", `Remove colour ${index + 1}`, "Remove", false],
      ] as const) {
        const button = document.createElement("button");
        button.type = "button";
        button.dataset.action = action;
        button.textContent = text;
        button.setAttribute("aria-label", label);
        button.disabled = disabled;
        buttons.append(button);
      }
      parts.push(buttons);
      item.append(...parts);
      items.push(item);
    }
    list.replaceChildren(...items);
    empty.hidden = count > 0;
    // Where the colours were picked, numbered by their rows, for the photo tools' rings.
    const spots = [];
    for (let index = 0; index < count; ++index) {
      const spot = core.spot(index);
      if (spot) {
        spots.push({ number: index + 1, ...spot });
      }
    }
    document.dispatchEvent(new CustomEvent("tintavo:sheet-spots", { detail: spots }));
    showPaints();
    undoButton.disabled = !core.canUndo;
    redoButton.disabled = !core.canRedo;
    for (const button of [saveButton, csvButton, printButton]) {
      button.disabled = count === 0;
    }
    csvButton.disabled ||= exporting;
    if (focusAction !== null && core.focus >= 0) {
      const item = list.children[core.focus] as HTMLElement | undefined;
      const target =
        item?.querySelector<HTMLElement>(`[data-action="${focusAction}"]:not(:disabled)`) ??
        item?.querySelector<HTMLElement>('[data-action="name"]');
      target?.focus();
    }
  }

  // The real-paint recipes of the entries shown, from the first, a slice at a time: a new
  // rendering or quality starts them again.
  function showPaints(): void {
    const run = ++paintsRun;
    const q = hooks.quality();
    const blocks = [...list.querySelectorAll<HTMLElement>(".sheet-paints")];
    let next = 0;
    const slice = () => {
      if (run !== paintsRun) {
        return;
      }
      const start = performance.now();
      while (next < blocks.length && performance.now() - start < kPaintSliceMs) {
        const block = blocks[next] as HTMLElement;
        const recipe = core.paintRecipe(next, q);
        const [title, mixed, lines] = block.children as unknown as [HTMLElement, HTMLElement, HTMLElement];
        title.textContent = core.paintsTitle(q);
        lines.textContent = recipe.lines;
        lines.removeAttribute("aria-busy");
        mixed.hidden = recipe.predicted === null;
        if (recipe.predicted !== null) {
          mixed.style.background = css(recipe.predicted);
        }
        next += 1;
      }
      if (next < blocks.length) {
        setTimeout(slice, 0);
      }
    };
    slice();
  }

  // A change made: shown, and kept.
  function changed(done: boolean, focusAction: string | null): void {
    if (done) {
      keep();
      render(focusAction);
    }
  }

  function add(): void {
    if (!picked) {
      return;
    }
    if (!core.add(picked)) {
      message.textContent = `The mixing sheet holds ${core.maxEntries} colours, the most it keeps: remove one to add another.`;
      return;
    }
    message.textContent = "";
    changed(true, null);
  }

  function undo(): void {
    changed(core.undo(), "name");
  }
  function redo(): void {
    changed(core.redo(), "name");
  }

  document.addEventListener("tintavo:picked", (event) => {
    picked = (event as CustomEvent<PickedDetail>).detail;
    addButton.disabled = false;
  });
  // The picture's main colours (photoTools.ts) put on the sheet in one step, as far as it holds them.
  document.addEventListener("tintavo:add-to-sheet", (event) => {
    const colours = (event as CustomEvent<PickedDetail[]>).detail;
    const added = colours.filter((colour) => core.add(colour)).length;
    const left = colours.length - added;
    message.textContent =
      left > 0 ? `The mixing sheet holds ${core.maxEntries} colours, the most it keeps: ${left} of them were not added.` : "";
    changed(added > 0, null);
  });
  addButton.addEventListener("click", add);
  // A on the palette or the picture, as on the desktop, adds the colour picked last.
  document.addEventListener("keydown", (event) => {
    const plain = !event.ctrlKey && !event.metaKey && !event.altKey;
    if (plain && event.key.toLowerCase() === "a" && event.target instanceof HTMLCanvasElement && picked) {
      event.preventDefault();
      add();
    }
  });
  undoButton.addEventListener("click", undo);
  redoButton.addEventListener("click", redo);
  // Saved as the desktop saves it: the sheet is then unmodified, and the name it was offered
  // under is its file's.
  function save(): void {
    download(core.gpl(stem()), core.fileName(), "text/plain");
    core.saved();
    keep();
  }
  saveButton.addEventListener("click", save);

  // Open…, as the desktop's: with unsaved changes, first "Save changes to the mixing sheet?"
  // (Save, Discard or Cancel); then a palette file of any format the page reads becomes the
  // sheet, with nothing to undo.
  const chooser = document.createElement("input");
  chooser.type = "file";
  chooser.hidden = true;
  chooser.setAttribute("aria-hidden", "true");
  chooser.tabIndex = -1;
  section.append(chooser);
  const question = makeQuestion(section);
  // The sheet's kept changes when the painter agreed to put it away, and the opens begun: an
  // open whose file comes after a later one, or after the sheet changed again, replaces nothing.
  let agreedAt = 0;
  let opens = 0;
  openButton.addEventListener("click", () => {
    if (!core.unsaved) {
      agreedAt = keptChanges;
      chooser.click();
      return;
    }
    question.ask((answer) => {
      if (answer === "save") {
        save();
      }
      if (answer !== "cancel") {
        agreedAt = keptChanges;
        chooser.click();
      } else {
        openButton.focus();
      }
    });
  });
  chooser.addEventListener("change", () => {
    const file = chooser.files?.[0];
    chooser.value = "";
    if (file) {
      void openFile(file);
    }
  });

  async function openFile(file: File): Promise<void> {
    const run = ++opens;
    const agreed = agreedAt;
    const couldNot = `Could not open “${file.name}”.`;
    if (file.size > core.maxFileBytes) {
      message.textContent = `${couldNot} It is larger than the ${core.maxFileBytes / 1048576} MiB the page reads.`;
      return;
    }
    let bytes: Uint8Array;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch {
      message.textContent = `${couldNot} The file could not be read to its end.`;
      return;
    }
    const entries = await hooks.readContainer(bytes);
    if (typeof entries === "string") {
      message.textContent = `${couldNot} ${entries.charAt(0).toUpperCase()}${entries.slice(1)}`;
      return;
    }
    if (run !== opens) {
      return;
    }
    if (keptChanges !== agreed && core.unsaved) {
      message.textContent = `“${file.name}” was not opened: the sheet changed while the file was read. Open it again.`;
      return;
    }
    const result = entries === null ? core.open(bytes, file.name) : core.openEntries(entries, file.name);
    if (!result.opened) {
      message.textContent = `${couldNot} ${result.message}`;
      return;
    }
    message.textContent =
      result.message === "" ? "" : `Not all of “${file.name}” was taken into the sheet. ${result.message.replaceAll("\n", " ")}`;
    keep();
    render();
    list.querySelector<HTMLElement>('[data-action="name"]')?.focus();
  }
  // The CSV, written a few entries at a time (a real-paint recipe takes up to a few
  // milliseconds), so that a long sheet never holds up the page; a change of the sheet, the
  // quality or the paints meanwhile starts it again.
  let exporting = false;
  async function exportCsv(): Promise<void> {
    exporting = true;
    csvButton.disabled = true;
    const working = "Working out the recipes for the CSV…";
    message.textContent = working;
    try {
      for (;;) {
        const started = { version, q: hooks.quality() };
        const parts = [core.csvHeader(started.q)];
        let first = 0;
        while (first < core.size && started.version === version && started.q === hooks.quality()) {
          const start = performance.now();
          while (first < core.size && performance.now() - start < kPaintSliceMs) {
            parts.push(core.csvRecords(first, 1, started.q));
            first += 1;
          }
          await new Promise((resolve) => setTimeout(resolve, 0));
        }
        if (started.version === version && started.q === hooks.quality()) {
          download(parts.join(""), `${stem()}.csv`, "text/csv");
          return;
        }
      }
    } finally {
      exporting = false;
      csvButton.disabled = core.size === 0;
      if (message.textContent === working) {
        message.textContent = "";
      }
    }
  }
  csvButton.addEventListener("click", () => void exportCsv());
  printButton.addEventListener("click", () => window.print());

  list.addEventListener("click", (event) => {
    const button = (event.target as HTMLElement).closest("button");
    const item = button?.closest("li");
    if (!button || !item) {
      return;
    }
    const index = Number(item.dataset.index);
    const action = button.dataset.action;
    if (action === "up") {
      changed(core.moveUp(index), "up");
    } else if (action === "down") {
      changed(core.moveDown(index), "down");
    } else if (action === "remove") {
      changed(core.remove(index), "remove");
    }
  });
  list.addEventListener("change", (event) => {
    const input = event.target as HTMLInputElement;
    const item = input.closest("li");
    if (input.dataset.action === "name" && item) {
      const index = Number(item.dataset.index);
      if (!core.rename(index, input.value)) {
        input.value = core.entry(index, hooks.quality()).name; // as the sheet keeps it
        return;
      }
      changed(true, null);
    }
  });
  // Keys, as the desktop's sheet has them: Alt+Up and Alt+Down move the colour whose control
  // has the focus, Delete removes it (but in its name, where Delete edits the text), Ctrl+Z
  // undoes and Ctrl+Shift+Z (or Ctrl+Y) redoes (but in a name, where they undo its typing).
  section.addEventListener("keydown", (event) => {
    const target = event.target as HTMLElement;
    const inName = target instanceof HTMLInputElement;
    const item = target.closest("#sheet-entries li") as HTMLElement | null;
    const index = item ? Number(item.dataset.index) : -1;
    const focusAction = target.dataset.action ?? "name";
    const command = event.ctrlKey || event.metaKey;
    const key = event.key.toLowerCase();
    if (item && event.altKey && (event.key === "ArrowUp" || event.key === "ArrowDown")) {
      event.preventDefault();
      if (inName) {
        target.dispatchEvent(new Event("change", { bubbles: true })); // the name typed so far
      }
      changed(event.key === "ArrowUp" ? core.moveUp(index) : core.moveDown(index), focusAction);
    } else if (command && !event.shiftKey && key === "o") {
      event.preventDefault();
      openButton.click();
    } else if (item && !inName && event.key === "Delete") {
      event.preventDefault();
      changed(core.remove(index), focusAction);
    } else if (inName && event.key === "Enter") {
      target.dispatchEvent(new Event("change", { bubbles: true }));
    } else if (!inName && command && ((key === "z" && event.shiftKey) || key === "y")) {
      event.preventDefault();
      redo();
    } else if (!inName && command && key === "z") {
      event.preventDefault();
      undo();
    }
  });

  // The sheet kept from the last visit; a kept text that does not read is told once and left
  // as it is, until the sheet changes.
  const stored = localStorage.getItem(kStoreKey);
  if (stored !== null) {
    const problem = core.read(stored);
    if (problem !== "") {
      message.textContent = `The mixing sheet kept in this browser is damaged and was not opened: ${problem} It is kept as it is until a colour is added or a file is opened as the sheet.`;
    } else {
      core.restore(keptState());
    }
  }
  // The real-paint recipes are from the Paints panel's choice, and follow it.
  core.usePaints(hooks.paints());
  document.addEventListener("tintavo:paints-chosen", () => {
    core.usePaints(hooks.paints());
    render();
  });
  render();
  // A change of quality changes the recipes' lines only.
  function qualityChanged(): void {
    const q = hooks.quality();
    quality.textContent = String(q);
    list.querySelectorAll(":scope > li > pre").forEach((lines, index) => {
      lines.textContent = core.recipeLines(index, q);
    });
    // Each quality needs its table of the paints' mixtures (up to a tenth of a second to make):
    // while the slider moves, the recipes at the quality before stay, marked busy.
    ++paintsRun;
    list.querySelectorAll(".sheet-paints pre").forEach((lines) => lines.setAttribute("aria-busy", "true"));
    clearTimeout(qualityRest);
    qualityRest = window.setTimeout(showPaints, kQualityRestMs);
  }
  return { qualityChanged };
}

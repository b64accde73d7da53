// The mixing sheet: the colours a painter keeps, each with its name, where on a picture it
// was picked and its recipe at the quality slider's quality; renamed, removed and reordered
// by buttons and keys, with undo and redo; saved as a GIMP palette, exported as tintavo-mix's
// CSV, printed; kept in the browser between visits. The sheet itself is the desktop's model in
// the core (web/wasm/Sheet.cpp, an instance of the core's module of its own): the page only
// shows what it answers.
import { element } from "./dom";
import { css } from "./state";
import { type RawExports, rawInstance, textAt } from "./tableCore";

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
  tv_sheet_csv(quality: number): number;
  tv_sheet_file_name(): number;
  tv_sheet_recipe_lines(index: number, quality: number): number;
  tv_sheet_read(data: number, size: number): number;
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
}

export interface MixingSheet {
  qualityChanged(): void;
}

// Where the sheet is kept between visits: its GIMP palette, as it is saved.
const kStoreKey = "tintavo-sheet";
const utf8 = new TextEncoder();

class SheetCore {
  constructor(private readonly wasm: SheetExports) {}

  private text(pointer: number): string {
    return textAt(this.wasm.memory, pointer);
  }

  private withText<T>(text: string, use: (pointer: number, size: number) => T): T {
    const bytes = utf8.encode(text);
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
  csv(quality: number): string {
    return this.text(this.wasm.tv_sheet_csv(quality));
  }
  // Reads the sheet back from its kept text; why it did not read, or "".
  read(text: string): string {
    return this.withText(text, (pointer, size) => this.text(this.wasm.tv_sheet_read(pointer, size)));
  }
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
  let picked: PickedDetail | null = null;

  const stem = () => core.fileName().replace(/\.gpl$/, "");

  function keep(): void {
    try {
      localStorage.setItem(kStoreKey, core.gpl(stem()));
    } catch {
      message.textContent = "The mixing sheet cannot be kept in this browser (its storage is full or turned off): save it as a file.";
    }
  }

  // Every entry again, from the core; the focus goes back to the same control of the entry
  // the change concerned.
  function render(focusAction: string | null = null): void {
    const count = core.size;
    const q = hooks.quality();
    quality.textContent = String(q);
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
    undoButton.disabled = !core.canUndo;
    redoButton.disabled = !core.canRedo;
    for (const button of [saveButton, csvButton, printButton]) {
      button.disabled = count === 0;
    }
    if (focusAction !== null && core.focus >= 0) {
      const item = list.children[core.focus] as HTMLElement | undefined;
      const target =
        item?.querySelector<HTMLElement>(`[data-action="${focusAction}"]:not(:disabled)`) ??
        item?.querySelector<HTMLElement>('[data-action="name"]');
      target?.focus();
    }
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
  saveButton.addEventListener("click", () => {
    download(core.gpl(stem()), core.fileName(), "text/plain");
  });
  csvButton.addEventListener("click", () => {
    download(core.csv(hooks.quality()), `${stem()}.csv`, "text/csv");
  });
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
      message.textContent = `The mixing sheet kept in this browser is damaged and was not opened: ${problem} It is kept as it is until a colour is added.`;
    }
  }
  render();
  // A change of quality changes the recipes' lines only.
  function qualityChanged(): void {
    const q = hooks.quality();
    quality.textContent = String(q);
    list.querySelectorAll("pre").forEach((lines, index) => {
      lines.textContent = core.recipeLines(index, q);
    });
  }
  return { qualityChanged };
}

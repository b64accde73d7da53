// The picture view: a canvas of the view's CSS size times the device pixel ratio, drawn by the
// core (workspace.ts) from the picture's own pixels, and the hand's and the keys' ways with it.
// A mouse points (the sample under it shows), clicks to pick, drags to pan when zoomed and
// zooms with Ctrl + wheel; a finger taps to pick and, when zoomed, drags to pan; two fingers
// pinch and pan; a long press shows the loupe above the finger and picks where it lifts; a
// double tap or click zooms in, or back to the whole picture; `+`, `-`, `0`, the arrows and
// Enter work on the focused view. A drag or a pinch never picks.
import type { PictureLoader, Sample, Workspace } from "./workspace";

export interface PictureViewHooks {
  // The side of the sample square, in view pixels.
  sampleSide(): number;
  // The colour under the pointer, finger or keyboard cursor; null off the picture.
  hover(sample: Sample | null): void;
  pick(sample: Sample): void;
  // The view shows other pixels (a zoom, a pan, a resize, the value view).
  changed(): void;
  // The picture's rows are all in the core: what reads them (the photo tools) may.
  loaded(): void;
}

// How far (CSS pixels) a finger or the mouse may move and still tap, how long a press lasts
// before the loupe shows, and how soon a second tap makes a double tap.
const kTapSlop = 8;
const kLongPressMs = 450;
const kDoubleTapMs = 300;
// A double tap on the whole picture zooms in this many steps of the core's.
const kDoubleTapSteps = 3;
// The loupe enlarges the view this many times.
const kLoupeTimes = 4;
// While a pinch or Ctrl + wheel zooms, frames are the core's drafts; once the zoom has rested
// this long, the view is drawn whole.
const kZoomRestMs = 120;
// A new picture's rows are handed to the core, and its reduced levels made, in tasks of about
// this long, so that frames go on between them.
const kSliceMs = 8;

// Runs `work` in a task of its own soon (a message, which the browser does not hold back as
// it holds back nested timers).
function nextTask(work: () => void): void {
  const channel = new MessageChannel();
  channel.port1.onmessage = () => {
    channel.port1.close();
    work();
  };
  channel.port2.postMessage(null);
}

interface Point {
  x: number;
  y: number;
}

type Gesture = "none" | "press" | "moved" | "drag" | "pinch" | "loupe";

export class PictureView {
  private readonly context: CanvasRenderingContext2D;
  private readonly loupeContext: CanvasRenderingContext2D;
  private readonly pointers = new Map<number, Point>();
  private gesture: Gesture = "none";
  private pressStart: Point = { x: 0, y: 0 };
  private longPress = 0;
  private pinchStart = { distance: 1, scale: 1 };
  private pinchCentre: Point = { x: 0, y: 0 };
  private pinchFrame = 0;
  private panCarry: Point = { x: 0, y: 0 };
  private lastTap: { at: Point; time: number } | null = null;
  // Where `+` and `-` zoom about and the arrows move from: where the pointer or the keys last
  // read the picture, in view pixels.
  private cursor: Point | null = null;
  private showing = false;
  private restTimer = 0;
  // A new picture while its rows are handed to the core (the view the browser's draft of it),
  // then while the core makes its reduced levels (the view the core's draft): a slice a task.
  private loading: { loader: PictureLoader; bitmap: ImageBitmap; drawn: boolean } | null = null;
  private levelsPending = false;
  // Counts the pictures shown, so that the slices of one before stop.
  private generation = 0;
  // The device pixel ratio the view was last drawn at (0 before a first view).
  private drawnRatio = 0;
  private ratioQuery: MediaQueryList | null = null;

  constructor(
    readonly canvas: HTMLCanvasElement,
    private readonly frame: HTMLElement,
    private readonly loupe: HTMLCanvasElement,
    private readonly workspace: Workspace,
    private readonly hooks: PictureViewHooks,
  ) {
    this.context = canvas.getContext("2d", { alpha: false }) as CanvasRenderingContext2D;
    this.loupeContext = loupe.getContext("2d", { alpha: false }) as CanvasRenderingContext2D;
    new ResizeObserver(() => {
      if (this.loading) {
        this.drawLoading();
      } else if (this.showing) {
        this.draw();
      }
    }).observe(frame);
    this.followPixelRatio();
    canvas.addEventListener("pointerdown", (event) => this.down(event));
    canvas.addEventListener("pointermove", (event) => this.move(event));
    canvas.addEventListener("pointerup", (event) => this.up(event));
    canvas.addEventListener("pointercancel", (event) => this.cancel(event));
    canvas.addEventListener("pointerleave", (event) => event.pointerType === "mouse" && !this.pointers.size && hooks.hover(null));
    canvas.addEventListener("wheel", (event) => this.wheel(event), { passive: false });
    canvas.addEventListener("keydown", (event) => this.key(event));
    // A long press is the loupe's, not the browser's menu.
    canvas.addEventListener("contextmenu", (event) => this.gesture !== "none" && event.preventDefault());
  }

  // A new device pixel ratio (the browser's zoom, another screen) draws the view anew at it
  // (draw keeps what it showed); the CSS size may stay the same, so the resize observer does
  // not tell. The query is held: one no longer referred to may be collected, its listener
  // with it, and the next change go untold.
  private followPixelRatio(): void {
    this.ratioQuery = matchMedia(`(resolution: ${devicePixelRatio}dppx)`);
    this.ratioQuery.addEventListener(
      "change",
      () => {
        if (this.loading) {
          this.drawLoading();
        } else if (this.showing) {
          this.draw();
        }
        this.followPixelRatio();
      },
      { once: true },
    );
  }

  // The canvas's size in device pixels for its CSS size now.
  private viewSize(): { width: number; height: number } {
    const ratio = devicePixelRatio || 1;
    const box = this.canvas.hidden ? this.frame.getBoundingClientRect() : this.canvas.getBoundingClientRect();
    return {
      width: Math.max(1, Math.round(box.width * ratio)),
      height: Math.max(1, Math.round(box.height * ratio)),
    };
  }

  // Shows a decoded picture fitted, and closes the bitmap once the core has its rows; false
  // when the core cannot hold it. The first view is the browser's draft of the bitmap, drawn
  // at once where the core fits it; the rows are handed in afterwards, and then the reduced
  // levels made, a slice a task between frames, and the view is the core's (a draft until the
  // levels are made, then drawn whole). Whatever reads the view or the picture before then
  // (the pointer, the keys, a resize) has the rest handed in at once.
  show(bitmap: ImageBitmap): boolean {
    this.generation += 1;
    this.loading?.bitmap.close();
    this.loading = null;
    this.levelsPending = false;
    this.cursor = null;
    this.drawnRatio = 0;
    this.gesture = "none";
    this.pointers.clear();
    const loader = this.workspace.open(bitmap);
    if (!loader) {
      bitmap.close();
      this.showing = false;
      return false;
    }
    this.showing = true;
    this.loading = { loader, bitmap, drawn: false };
    this.drawLoading();
    const generation = this.generation;
    const handIn = () => {
      if (generation !== this.generation || !this.loading) {
        return;
      }
      if (!this.loading.loader.step(kSliceMs)) {
        nextTask(handIn);
        return;
      }
      this.finishLoading();
      if (this.showing) {
        this.draw();
      }
    };
    // The first slice once the first view has been painted (a page behind others draws no
    // frames: there it starts at once).
    if (document.visibilityState === "hidden") {
      nextTask(handIn);
    } else {
      requestAnimationFrame(() => nextTask(handIn));
    }
    return true;
  }

  // The browser's draft of the picture while its rows are handed in, where the core fits it
  // (again only when the view's size changed).
  private drawLoading(): void {
    if (!this.loading || !this.showing) {
      return;
    }
    const { width, height } = this.viewSize();
    if (this.loading.drawn && this.canvas.width === width && this.canvas.height === height) {
      return;
    }
    this.canvas.width = width;
    this.canvas.height = height;
    const { bitmap } = this.loading;
    const fitted = this.workspace.fitCovered(bitmap.width, bitmap.height, width, height);
    this.canvas.dataset.draft = "true";
    this.context.fillStyle = "#ffffff";
    this.context.fillRect(0, 0, width, height);
    this.context.imageSmoothingEnabled = true;
    this.context.imageSmoothingQuality = "high";
    // Mirrored as the picture will show, when the photo tools' mirror is on.
    const mirrored = this.workspace.mirrorWanted;
    this.context.setTransform(mirrored ? -1 : 1, 0, 0, 1, mirrored ? fitted.left + fitted.right : 0, 0);
    this.context.drawImage(bitmap, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top);
    this.context.setTransform(1, 0, 0, 1, 0, 0);
    this.loading.drawn = true;
  }

  // The rest of the picture's rows handed in at once, and its levels' making started.
  private finishLoading(): void {
    const loading = this.loading;
    if (!loading) {
      return;
    }
    this.loading = null;
    const { width, height } = this.viewSize();
    loading.loader.finish(width, height);
    loading.bitmap.close();
    this.levelsPending = true;
    const generation = this.generation;
    const makeLevels = () => {
      if (generation !== this.generation) {
        return;
      }
      const until = performance.now() + kSliceMs;
      let more = this.workspace.makeLevels();
      while (more && performance.now() < until) {
        more = this.workspace.makeLevels();
      }
      if (more) {
        nextTask(makeLevels);
        return;
      }
      this.levelsPending = false;
      // The view drawn whole, unless a zoom's draft is showing (drawn whole once it rests).
      if (this.showing && !this.restTimer) {
        this.draw();
      }
    };
    nextTask(makeLevels);
    this.hooks.loaded();
  }

  // Before the pointer, the keys or the page read the view: the picture's rows all in.
  private loaded(): void {
    if (this.loading) {
      this.finishLoading();
      this.draw();
    }
  }

  // The palette takes the view's place: the picture is let go, or kept (`keep`) in the core at
  // its zoom and pan, to be shown again by showAgain.
  hide(keep = false): void {
    this.showing = false;
    this.hideLoupe();
    this.gesture = "none";
    this.pointers.clear();
    if (!keep) {
      this.generation += 1;
      this.loading?.bitmap.close();
      this.loading = null;
      this.levelsPending = false;
      this.workspace.close();
    }
  }

  // Shows the kept picture again at the zoom and pan it was left at (its samples start afresh:
  // no cursor until the pointer or the keys read it); false when no picture is kept.
  showAgain(): boolean {
    if (this.showing || this.workspace.width === 0) {
      return this.showing;
    }
    this.showing = true;
    this.cursor = null;
    this.draw();
    return true;
  }

  // Draws the view as it now is, at the device's resolution; a draft during a zoom, drawn
  // whole once the zoom rests (the canvas's data-draft says which it shows).
  draw(draft = false): void {
    window.clearTimeout(this.restTimer);
    this.restTimer = 0;
    if (!this.showing) {
      return;
    }
    this.finishLoading();
    if (draft) {
      this.canvas.dataset.draft = "true";
      this.restTimer = window.setTimeout(() => this.draw(), kZoomRestMs);
    } else if (this.levelsPending) {
      this.canvas.dataset.draft = "true";
    } else {
      delete this.canvas.dataset.draft;
    }
    const { width, height } = this.viewSize();
    const ratio = devicePixelRatio || 1;
    if (this.drawnRatio !== 0 && this.drawnRatio !== ratio) {
      this.keepAtNewRatio(ratio / this.drawnRatio, width, height);
    }
    this.drawnRatio = ratio;
    if (this.canvas.width !== width || this.canvas.height !== height) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    const pixels = this.workspace.render(width, height, draft);
    if (pixels) {
      this.context.putImageData(pixels, 0, 0);
    }
    if (this.cursor) {
      this.hooks.hover(this.workspace.sample(this.cursor.x, this.cursor.y, this.hooks.sampleSide()));
    }
    this.hooks.changed();
  }

  // At a device pixel ratio `times` the one before, in a view of width × height device
  // pixels: a zoomed view shows the same part of the picture at the same CSS size (its scale
  // times as many view pixels a picture pixel, as far as the zoom's limit allows), the point
  // under the view's centre kept under it; a fitted view stays fitted. The keyboard cursor
  // stays on the same CSS spot.
  private keepAtNewRatio(times: number, width: number, height: number): void {
    const centre = this.workspace.pictureAt(this.canvas.width / 2, this.canvas.height / 2);
    const { fitted, scale } = this.workspace;
    // (A larger view raises the scale to at least the fitted one: the scale is taken before.)
    this.workspace.resize(width, height);
    if (!fitted) {
      this.workspace.zoomAbout(scale * times, width / 2, height / 2);
      const at = this.workspace.viewAt(centre.x, centre.y);
      this.workspace.pan(width / 2 - at.x, height / 2 - at.y);
    }
    if (this.cursor) {
      this.cursor = { x: this.cursor.x * times, y: this.cursor.y * times };
    }
  }

  // The view pixel under a pointer event.
  private at(event: { clientX: number; clientY: number }): Point {
    const box = this.canvas.getBoundingClientRect();
    const ratio = this.canvas.width / Math.max(box.width, 1);
    return { x: (event.clientX - box.left) * ratio, y: (event.clientY - box.top) * ratio };
  }

  private cssToView(length: number): number {
    return length * (this.canvas.width / Math.max(this.canvas.clientWidth, 1));
  }

  private read(point: Point): Sample | null {
    this.loaded();
    this.cursor = point;
    const sample = this.workspace.sample(point.x, point.y, this.hooks.sampleSide());
    this.hooks.hover(sample);
    return sample;
  }

  private pickAt(point: Point): void {
    const sample = this.read(point);
    if (sample) {
      this.hooks.pick(sample);
    }
  }

  private centre(): { centre: Point; distance: number } {
    const [a, b] = [...this.pointers.values()] as [Point, Point];
    return { centre: { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 }, distance: Math.max(Math.hypot(a.x - b.x, a.y - b.y), 1) };
  }

  private down(event: PointerEvent): void {
    if (!this.showing || (event.pointerType === "mouse" && event.button !== 0)) {
      return;
    }
    this.loaded();
    this.canvas.setPointerCapture(event.pointerId);
    const point = this.at(event);
    this.pointers.set(event.pointerId, point);
    if (this.pointers.size === 1) {
      this.gesture = "press";
      this.pressStart = point;
      this.panCarry = { x: 0, y: 0 };
      if (event.pointerType !== "mouse") {
        this.longPress = window.setTimeout(() => this.startLoupe(), kLongPressMs);
      } else {
        this.read(point);
      }
    } else if (this.pointers.size === 2) {
      window.clearTimeout(this.longPress);
      this.hideLoupe();
      this.gesture = "pinch";
      const { centre, distance } = this.centre();
      this.pinchStart = { distance, scale: this.workspace.scale };
      this.pinchCentre = centre;
    }
  }

  private move(event: PointerEvent): void {
    if (!this.showing) {
      return;
    }
    const point = this.at(event);
    const before = this.pointers.get(event.pointerId);
    if (!before) {
      if (event.pointerType === "mouse") {
        this.read(point); // hovering
      }
      return;
    }
    this.pointers.set(event.pointerId, point);
    switch (this.gesture) {
      case "press":
        if (Math.hypot(point.x - this.pressStart.x, point.y - this.pressStart.y) > this.cssToView(kTapSlop)) {
          window.clearTimeout(this.longPress);
          this.gesture = this.workspace.fitted ? "moved" : "drag";
          this.panBy(point.x - this.pressStart.x, point.y - this.pressStart.y);
        } else if (event.pointerType === "mouse") {
          this.read(point);
        }
        break;
      case "drag":
        this.panBy(point.x - before.x, point.y - before.y);
        break;
      case "loupe":
        this.showLoupe(point);
        break;
      case "pinch":
        // Each finger's move comes on its own: the two are taken together once a frame.
        if (!this.pinchFrame) {
          this.pinchFrame = requestAnimationFrame(() => this.pinchStep());
        }
        break;
      default:
        break;
    }
  }

  // The picture moves with the fingers' centre, and zooms about it: the point under the centre
  // stays under it.
  private pinchStep(): void {
    this.pinchFrame = 0;
    if (this.gesture !== "pinch" || this.pointers.size < 2) {
      return;
    }
    const { centre, distance } = this.centre();
    this.workspace.pan(centre.x - this.pinchCentre.x, centre.y - this.pinchCentre.y);
    this.workspace.zoomAbout((this.pinchStart.scale * distance) / this.pinchStart.distance, centre.x, centre.y);
    this.pinchCentre = centre;
    this.draw(true);
  }

  // A drag pans by whole view pixels (so that the core moves what it drew rather than drawing
  // it anew), the fractions carried to the next move.
  private panBy(dx: number, dy: number): void {
    if (this.gesture !== "drag") {
      return;
    }
    const x = dx + this.panCarry.x;
    const y = dy + this.panCarry.y;
    this.panCarry = { x: x - Math.round(x), y: y - Math.round(y) };
    this.workspace.pan(Math.round(x), Math.round(y));
    this.draw();
  }

  private up(event: PointerEvent): void {
    const point = this.pointers.get(event.pointerId);
    if (!point) {
      return;
    }
    window.clearTimeout(this.longPress);
    const gesture = this.gesture;
    this.pointers.delete(event.pointerId);
    if (this.pointers.size > 0) {
      // One finger of a pinch lifted: the other pans on, and picks nothing.
      this.gesture = this.workspace.fitted ? "moved" : "drag";
      return;
    }
    this.gesture = "none";
    if (gesture === "loupe") {
      this.hideLoupe();
      this.pickAt(point);
    } else if (gesture === "press") {
      const now = performance.now();
      const near = this.lastTap && Math.hypot(point.x - this.lastTap.at.x, point.y - this.lastTap.at.y) <= this.cssToView(3 * kTapSlop);
      if (this.lastTap && near && now - this.lastTap.time <= kDoubleTapMs) {
        this.lastTap = null;
        this.doubleTap(point);
      } else {
        this.lastTap = { at: point, time: now };
        this.pickAt(point);
      }
    }
  }

  private cancel(event: PointerEvent): void {
    window.clearTimeout(this.longPress);
    this.pointers.delete(event.pointerId);
    this.hideLoupe();
    this.gesture = this.pointers.size > 0 ? "moved" : "none";
  }

  // On the whole picture: zoom in about the point; zoomed: the whole picture again.
  private doubleTap(point: Point): void {
    if (this.workspace.fitted) {
      this.workspace.stepAbout(kDoubleTapSteps, point.x, point.y);
    } else {
      this.workspace.fit();
    }
    this.draw();
  }

  private wheel(event: WheelEvent): void {
    if (!this.showing) {
      return;
    }
    this.loaded();
    const point = this.at(event);
    if (event.ctrlKey) {
      // Ctrl + wheel, and a touchpad's pinch: zoom about the pointer.
      event.preventDefault();
      this.workspace.stepAbout(event.deltaY < 0 ? 1 : -1, point.x, point.y);
      this.cursor = point;
      this.draw(true);
    } else if (!this.workspace.fitted) {
      event.preventDefault();
      this.workspace.pan(-Math.round(this.cssToView(event.deltaX)), -Math.round(this.cssToView(event.deltaY)));
      this.draw();
    }
  }

  // Zoom keys about the keyboard cursor (or the view's middle), and the cursor's keys.
  key(event: KeyboardEvent): boolean {
    if (!this.showing || event.ctrlKey || event.metaKey || event.altKey) {
      return false;
    }
    this.loaded();
    const about = this.cursor ?? { x: this.canvas.width / 2, y: this.canvas.height / 2 };
    const step = this.cssToView(event.shiftKey ? 10 : 1);
    const moves: Record<string, [number, number]> = {
      ArrowLeft: [-step, 0],
      ArrowRight: [step, 0],
      ArrowUp: [0, -step],
      ArrowDown: [0, step],
    };
    const move = moves[event.key];
    if (event.key === "+" || event.key === "=") {
      this.workspace.stepAbout(1, about.x, about.y);
      this.draw();
    } else if (event.key === "-") {
      this.workspace.stepAbout(-1, about.x, about.y);
      this.draw();
    } else if (event.key === "0") {
      this.workspace.fit();
      this.draw();
    } else if (move) {
      // Past the view's edge the cursor stays at the edge and the view pans under it (by whole
      // view pixels, as far as the picture goes), as the desktop's keeps it in sight.
      const wanted = { x: about.x + move[0], y: about.y + move[1] };
      const x = Math.min(Math.max(wanted.x, 0), this.canvas.width - 1);
      const y = Math.min(Math.max(wanted.y, 0), this.canvas.height - 1);
      const panX = Math.round(x - wanted.x);
      const panY = Math.round(y - wanted.y);
      if ((panX !== 0 || panY !== 0) && !this.workspace.fitted) {
        this.cursor = { x, y };
        this.workspace.pan(panX, panY);
        this.draw();
      } else {
        this.read({ x, y });
      }
    } else if (event.key === "Enter" || event.key === " ") {
      this.pickAt(about);
    } else {
      return false;
    }
    event.preventDefault();
    return true;
  }

  private startLoupe(): void {
    const point = this.pointers.values().next().value as Point | undefined;
    if (this.gesture !== "press" || !point) {
      return;
    }
    this.gesture = "loupe";
    this.showLoupe(point);
  }

  // The loupe above the finger (which hides what it touches): the view about the point
  // enlarged, its middle marked, and the colour a pick there takes as a band beneath.
  private showLoupe(point: Point): void {
    const sample = this.read(point);
    const ratio = devicePixelRatio || 1;
    const side = this.loupe.clientWidth || 120;
    const loupePixels = Math.round(side * ratio);
    if (this.loupe.width !== loupePixels) {
      this.loupe.width = loupePixels;
      this.loupe.height = loupePixels;
    }
    const band = Math.round(loupePixels / 5);
    const reach = loupePixels / kLoupeTimes / 2;
    const context = this.loupeContext;
    context.imageSmoothingEnabled = false;
    context.fillStyle = "#ffffff";
    context.fillRect(0, 0, loupePixels, loupePixels);
    context.drawImage(this.canvas, point.x - reach, point.y - reach, 2 * reach, 2 * reach, 0, 0, loupePixels, loupePixels);
    const middle = loupePixels / 2;
    const mark = Math.max(kLoupeTimes * this.hooks.sampleSide(), 6);
    context.lineWidth = ratio;
    context.strokeStyle = "#000000";
    context.strokeRect(middle - mark / 2 - ratio, middle - mark / 2 - ratio, mark + 2 * ratio, mark + 2 * ratio);
    context.strokeStyle = "#ffffff";
    context.strokeRect(middle - mark / 2, middle - mark / 2, mark, mark);
    if (sample) {
      context.fillStyle = `#${sample.rgb.toString(16).padStart(6, "0")}`;
      context.fillRect(0, loupePixels - band, loupePixels, band);
    }
    // Above the finger, within the frame's box; below it when there is no room above.
    const cssX = point.x / (this.canvas.width / Math.max(this.canvas.clientWidth, 1));
    const cssY = point.y / (this.canvas.width / Math.max(this.canvas.clientWidth, 1));
    const gap = 28;
    const top = cssY - side - gap >= -this.canvas.getBoundingClientRect().top ? cssY - side - gap : cssY + gap;
    this.loupe.style.left = `${Math.min(Math.max(cssX - side / 2, 0), Math.max(this.canvas.clientWidth - side, 0))}px`;
    this.loupe.style.top = `${top}px`;
    this.loupe.hidden = false;
  }

  private hideLoupe(): void {
    this.loupe.hidden = true;
  }

  // A copy of the view's pixels (RGBA, `stride` a row) and how far the picture reaches in
  // them (its right and bottom edges), for the hatching.
  pixels(): { pixels: Uint8ClampedArray; stride: number; width: number; height: number } | null {
    if (!this.showing) {
      return null;
    }
    this.loaded();
    const { width, height } = this.canvas;
    const covered = this.workspace.covered();
    return {
      pixels: this.context.getImageData(0, 0, width, height).data,
      stride: width,
      width: Math.min(covered.right, width),
      height: Math.min(covered.bottom, height),
    };
  }

  // The view point (view pixels) of a client position, and the client position of a view point.
  viewPoint(clientX: number, clientY: number): Point {
    return this.at({ clientX, clientY });
  }

  clientPoint(x: number, y: number): Point {
    const box = this.canvas.getBoundingClientRect();
    const ratio = this.canvas.width / Math.max(box.width, 1);
    return { x: box.left + x / ratio, y: box.top + y / ratio };
  }

  get visible(): boolean {
    return this.showing;
  }
}

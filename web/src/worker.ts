// The page's worker: recipes from the painter's paints and the marks of what those paints can
// mix, worked out by the core (instances of their own of the page's module) off the page's
// thread, so that a long search never holds up the page. A recipe is answered before the
// marks go on; the marks are made a few rows at a time, and a newer request ends an older one.
import { Core, type ReachMarking } from "./core";
import type { FromWorker, ToWorker } from "./messages";

type RecipeRequest = Extract<ToWorker, { kind: "recipe" }>;
interface ReachJob {
  id: number;
  choice: string;
  pixels: Uint8Array;
  width: number;
  height: number;
  marking: ReachMarking | null;
}

interface WorkerScope {
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
  postMessage(message: FromWorker, transfer?: Transferable[]): void;
}
const scope = self as unknown as WorkerScope;

// A slice of marking, about this long, then the worker looks at its messages again.
const kSliceMs = 20;
const kRowsAStep = 2;

// One instance keeps the recipes' finder, the other the reach, each for the choice it was
// last given: neither undoes the other's table.
let recipes: Core | null = null;
let reaches: Core | null = null;
let recipeChoice = "";
let finderQuality = 0;
let reachChoice = "";
let pendingRecipe: RecipeRequest | null = null;
let job: ReachJob | null = null;

// The next step runs as a task of its own, after the messages that came in meanwhile; none
// before the core's instances are there (their start schedules the first).
const steps = new MessageChannel();
let scheduled = false;
function schedule(): void {
  if (!scheduled && recipes && (pendingRecipe || job)) {
    scheduled = true;
    steps.port2.postMessage(null);
  }
}
steps.port1.onmessage = () => {
  scheduled = false;
  try {
    step();
  } catch (error: unknown) {
    pendingRecipe = null;
    endJob();
    scope.postMessage({ kind: "failed", message: String(error) });
  }
  schedule();
};

function step(): void {
  if (!recipes || !reaches) {
    return;
  }
  if (pendingRecipe) {
    const request = pendingRecipe;
    pendingRecipe = null;
    if (request.choice !== recipeChoice) {
      readChoice(recipes, request.choice);
      recipeChoice = request.choice;
      finderQuality = 0;
    }
    if (request.quality !== finderQuality) {
      recipes.chooseFinder(request.quality);
      finderQuality = request.quality;
    }
    scope.postMessage({ kind: "recipe", id: request.id, json: recipes.choiceRecipeJson(request.red, request.green, request.blue) });
    return;
  }
  if (!job) {
    return;
  }
  if (job.choice !== reachChoice) {
    // The reach's table is made in one step (tens of milliseconds); the marks follow.
    readChoice(reaches, job.choice);
    reaches.chooseReach();
    reachChoice = job.choice;
    return;
  }
  job.marking ??= reaches.startMarking(job.pixels, job.width, job.height);
  const start = performance.now();
  let more = true;
  while (more && performance.now() - start < kSliceMs) {
    more = job.marking.mark(kRowsAStep);
  }
  if (more) {
    scope.postMessage({ kind: "reach-progress", id: job.id, rows: job.marking.done, of: job.height });
    return;
  }
  const marks = job.marking.marks();
  const id = job.id;
  endJob();
  scope.postMessage({ kind: "reach", id, marks: marks.buffer as ArrayBuffer }, [marks.buffer as ArrayBuffer]);
}

// The page sends only texts the core wrote; one that does not read is a fault to report.
function readChoice(core: Core, text: string): void {
  const read = core.readChoice(text);
  if ("problem" in read) {
    throw new Error(`the choice of paints does not read: ${read.problem}`);
  }
}

function endJob(): void {
  job?.marking?.free();
  job = null;
}

scope.onmessage = ({ data }) => {
  if (data.kind === "start") {
    Promise.all([Core.instantiate(data.module), Core.instantiate(data.module)])
      .then(([forRecipes, forReach]) => {
        recipes = forRecipes;
        reaches = forReach;
        schedule();
      })
      .catch((error: unknown) => scope.postMessage({ kind: "failed", message: String(error) }));
  } else if (data.kind === "recipe") {
    pendingRecipe = data;
  } else if (data.kind === "reach") {
    endJob();
    job = { id: data.id, choice: data.choice, pixels: new Uint8Array(data.pixels), width: data.width, height: data.height, marking: null };
  } else {
    endJob();
  }
  schedule();
};

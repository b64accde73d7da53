// Files the system hands the page: opened with the installed app (the manifest's
// file_handlers, which the browser passes through launchQueue where it has one) or shared to
// it from another app (the manifest's share_target: the service worker, sw.js, keeps the
// files of the share's POST in a store of its own and answers with the page at "?shared").

interface LaunchParams {
  readonly files: readonly FileSystemHandle[];
}

interface LaunchQueue {
  setConsumer(consumer: (params: LaunchParams) => void): void;
}

// The store the service worker keeps shared files in, one a request, in the order shared.
const kSharedStore = "tintavo-shared";

// The shared files, read once: the store goes after.
async function takeShared(): Promise<File[]> {
  if (!("caches" in self)) {
    return [];
  }
  const store = await caches.open(kSharedStore);
  const files: File[] = [];
  for (const request of await store.keys()) {
    const response = await store.match(request);
    if (response) {
      const name = decodeURIComponent(response.headers.get("X-Tintavo-Name") ?? "");
      const blob = await response.blob();
      files.push(new File([blob], name || "The shared file", { type: blob.type }));
    }
  }
  await caches.delete(kSharedStore);
  return files;
}

// Hands `open` the files the page was opened with, and those it is given later while open.
export async function openLaunched(open: (files: File[]) => Promise<void>): Promise<void> {
  const queue = (window as { launchQueue?: LaunchQueue }).launchQueue;
  queue?.setConsumer((params) => {
    const handles = params.files.filter((handle): handle is FileSystemFileHandle => handle.kind === "file");
    if (handles.length > 0) {
      void Promise.all(handles.map((handle) => handle.getFile())).then(open);
    }
  });
  if (new URLSearchParams(location.search).has("shared")) {
    // The address without the share's mark, so that a reload does not look for it again.
    history.replaceState(null, "", location.pathname);
    const files = await takeShared();
    if (files.length > 0) {
      await open(files);
    }
  }
}

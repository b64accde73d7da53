// Keeps the page working offline: on install it stores every file of the site, and answers
// every request of this origin from that store first. A new build names a new store (the
// build writes its version below), and the old one goes once the new one is active.
//
// It also takes what other apps share to the installed app (the manifest's share_target, a
// POST of multipart form data to "share"): the shared files go into a store of their own, which
// the page reads and empties (src/launch.ts), and the answer sends the browser on to the page
// at "?shared". Neither needs the network.
const version = "__TINTAVO_VERSION__";
const files = __TINTAVO_FILES__;
const sharedStore = "tintavo-shared";

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(version)
      .then((cache) => cache.addAll(files))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(names.filter((name) => name !== version && name !== sharedStore).map((name) => caches.delete(name))),
      )
      .then(() => self.clients.claim()),
  );
});

// Keeps the files of a share, in the order shared, and answers with the page that opens them.
async function keepShared(request) {
  let shared = [];
  try {
    const form = await request.formData();
    shared = form.getAll("file").filter((value) => typeof value !== "string");
  } catch {
    // Not form data: the page opens with nothing shared.
  }
  await caches.delete(sharedStore);
  const store = await caches.open(sharedStore);
  for (const [i, file] of shared.entries()) {
    await store.put(
      new Request(`shared/${i}`),
      new Response(file, {
        headers: { "Content-Type": file.type || "application/octet-stream", "X-Tintavo-Name": encodeURIComponent(file.name) },
      }),
    );
  }
  return Response.redirect(new URL("./?shared", self.registration.scope).href, 303);
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) {
    return;
  }
  if (request.method === "POST" && url.href === new URL("share", self.registration.scope).href) {
    event.respondWith(keepShared(request));
    return;
  }
  if (request.method !== "GET") {
    return;
  }
  event.respondWith(
    caches
      .open(version)
      .then((cache) => cache.match(request, { ignoreSearch: true }))
      .then((stored) => stored ?? fetch(request)),
  );
});

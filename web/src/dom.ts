// The page's elements by id, for the modules that build on the page's HTML (web/index.html).

// The element of id `id`, as `T`; a page without it is a fault in the page, said by its id.
export function element<T extends HTMLElement>(id: string): T {
  const found = document.getElementById(id);
  if (!found) {
    throw new Error(`the page has no #${id}`);
  }
  return found as T;
}

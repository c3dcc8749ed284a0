// The error index's entries by number, which the error list shows under
// "About error N".  The single file takes them from its reference view,
// which holds the whole index; the site's page carries them as JSON
// (#error-index, made by web/build.mjs from docs/errors.md).

let parsed = null;

function fromjson() {
  if (parsed === null) {
    const el = document.getElementById("error-index");
    parsed = el ? JSON.parse(el.textContent) : {};
  }
  return parsed;
}

// What follows the entry's anchor in the view, up to the next entry or the
// next section.
function fromview(view, n) {
  const a = view.querySelector(`a[id="error-${n}"]`);
  if (!a) return null;
  const start = a.parentElement.tagName === "P" && a.parentElement.childNodes.length === 1 ? a.parentElement : a;
  const parts = [];
  for (let e = start.nextElementSibling; e && !/^H[12]$/.test(e.tagName) && !e.querySelector('a[id^="error-"]'); e = e.nextElementSibling)
    parts.push(e.outerHTML);
  return parts.join("\n");
}

const view = () => document.getElementById("reference-view");

// Whether error or warning n has an entry.
export function hasentry(n) {
  const v = view();
  if (!v) return Object.hasOwn(fromjson(), n);
  const a = document.getElementById("error-" + n);
  return !!a && v.contains(a);
}

// The entry of error or warning n, as HTML.
export function errorentry(n) {
  const v = view();
  return v ? fromview(v, n) : fromjson()[n];
}

// The thesis at the cursor.  The checker's face layer works out where each
// thesis holds (src/face/thesis.h, the same function the language server's
// hover uses) and the result gives those stretches as "thesisAt"; the page
// only finds the one holding the cursor.

// The editor position of a result position: its line (0-based) and UTF-16
// column, kept within the line.
export function docpos(doc, p) {
  if (p.line >= doc.lines) return doc.length;
  const line = doc.line(Math.max(0, p.line) + 1);
  return Math.min(line.from + Math.max(0, p.character), line.to);
}

// The thesis text at editor position head of doc, null for none.
export function thesisat(doc, result, head) {
  const spans = (result && result.thesisAt) || [];
  let lo = 0, hi = spans.length;
  // the first stretch ending after head
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (docpos(doc, spans[mid].end) <= head) lo = mid + 1;
    else hi = mid;
  }
  if (lo === spans.length || docpos(doc, spans[lo].start) > head) return null;
  const t = result.theses[spans[lo].thesis];
  return t ? t.thesis : null;
}

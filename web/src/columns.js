// Columns and characters counted as the checker's face layer counts them
// (src/face/textpos.h), so that what the page shows agrees with the
// command line and the language server.

// The listing's tab stop (include/quorliand/columns.h).
const TABSTOP = 8;

// The column --errors gives diagnostic d by default: from its marked
// character (a 0-based line and UTF-16 column of the record), one per
// character and a tab to the next multiple of TABSTOP, from 1, and
// `beyond` columns further for a mark past its line's end.
export function displaycolumn(doc, d) {
  const m = d.marked;
  let column = 0;
  if (m && m.line < doc.lines) {
    for (const ch of doc.line(m.line + 1).text.slice(0, Math.max(0, m.character)))
      column = ch === "\t" ? TABSTOP * (Math.floor(column / TABSTOP) + 1) : column + 1;
  }
  return column + 1 + (d.beyond || 0);
}

// The text of bytes that are not all valid UTF-8, each byte that does not
// start a well-formed sequence shown as one U+FFFD, as the checker's
// records count it (not as TextDecoder does, one U+FFFD for a truncated
// sequence's bytes together), so that the record's positions fall on the
// same characters of the editor.
export function decodeeach(bytes) {
  const parts = [];
  let from = 0; // the start of the run of good characters not yet taken
  const good = new TextDecoder();
  const take = (to) => {
    if (to > from) parts.push(good.decode(bytes.subarray(from, to)));
  };
  for (let i = 0; i < bytes.length;) {
    const n = charlength(bytes, i);
    if (n === 0) {
      take(i);
      parts.push("\uFFFD");
      from = ++i;
    } else {
      i += n;
    }
  }
  take(bytes.length);
  return parts.join("");
}

// The length of the well-formed UTF-8 sequence at bytes[i], 0 when none
// starts there.
function charlength(bytes, i) {
  const c = bytes[i];
  if (c < 0x80) return 1;
  let n, cp;
  if (c >= 0xc2 && c <= 0xdf) [n, cp] = [2, c & 0x1f];
  else if (c >= 0xe0 && c <= 0xef) [n, cp] = [3, c & 0x0f];
  else if (c >= 0xf0 && c <= 0xf4) [n, cp] = [4, c & 0x07];
  else return 0;
  for (let k = 1; k < n; k++) {
    const b = bytes[i + k];
    if (b === undefined || (b & 0xc0) !== 0x80) return 0;
    cp = (cp << 6) | (b & 0x3f);
  }
  if ((n === 3 && cp < 0x800) || (cp >= 0xd800 && cp <= 0xdfff) || (n === 4 && (cp < 0x10000 || cp > 0x10ffff))) return 0;
  return n;
}

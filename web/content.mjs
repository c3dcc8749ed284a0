// The tour's lessons and the reference page, from their Markdown sources:
// web/tour/NN-NAME.md (a "# " title, the explanation, "## Hint" sections,
// an "## Exercise" and a "## Solution", each with one ```text block) and
// web/reference.md.  Used by build.mjs (which renders the Markdown) and by
// the tests that check every text in them (which need nothing installed).
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

function textblock(md, where) {
  const m = /```text\n([\s\S]*?)```/.exec(md);
  if (!m) throw new Error(`${where}: no \`\`\`text block`);
  return m[1];
}

// The lessons in their order: [{name, title, html, hints: [html], exercise,
// solution}], the Markdown put into HTML by `render` (the Markdown itself
// without one).
export function lessons(render = (md) => md) {
  const dir = path.join(here, "tour");
  return fs
    .readdirSync(dir)
    .filter((f) => /^\d+-.*\.md$/.test(f))
    .sort()
    .map((f) => {
      const src = fs.readFileSync(path.join(dir, f), "utf8");
      const where = "web/tour/" + f;
      const [head, ...sections] = src.split(/^## /m);
      const t = /^# (.+)\n/.exec(head);
      if (!t) throw new Error(`${where}: no "# " title`);
      const lesson = { name: f.slice(0, -3), title: t[1].trim(), html: render(head.slice(t[0].length)), hints: [] };
      for (const s of sections) {
        const nl = s.indexOf("\n");
        const kind = s.slice(0, nl).trim();
        const body = s.slice(nl + 1);
        if (kind === "Hint") lesson.hints.push(render(body));
        else if (kind === "Exercise") lesson.exercise = textblock(body, where);
        else if (kind === "Solution") lesson.solution = textblock(body, where);
        else throw new Error(`${where}: an unknown section "${kind}"`);
      }
      if (lesson.exercise === undefined || lesson.solution === undefined || !lesson.hints.length)
        throw new Error(`${where}: an exercise, a solution and a hint are needed`);
      return lesson;
    });
}

// The reference's Markdown, with the limits table of README.md put in
// place of its "<!--limits-->".
export function referenceSource() {
  const md = fs.readFileSync(path.join(here, "reference.md"), "utf8");
  const readme = fs.readFileSync(path.join(here, "..", "README.md"), "utf8");
  const limits = /^## Capacity limits\n([\s\S]*?)\n## /m.exec(readme);
  if (!limits) throw new Error("README.md has no section \"Capacity limits\"");
  return md.replace("<!--limits-->", () => limits[1]);
}

// The error index of docs/errors.md, its entries one level down, for the
// reference's "<!--errors-->".
export function errorIndexSource() {
  const index = fs.readFileSync(path.join(here, "..", "docs", "errors.md"), "utf8");
  const first = index.search(/^<a id="error-/m);
  if (first < 0) throw new Error("docs/errors.md has no entries");
  return index.slice(first).replace(/^## /gm, "### ");
}

// The texts of the reference's own \`\`\`text blocks: examples, and
// listings (which begin with "!!"); those of the error index are checked
// with it.
export function referenceTexts() {
  return [...referenceSource().matchAll(/^```text\n([\s\S]*?)^```$/gm)].map((m) => m[1]);
}

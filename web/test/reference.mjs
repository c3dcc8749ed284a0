// The language reference in the browser (called by browser.mjs with its
// harness): reference.html on the site and the reference view of the single
// file; every example opens in the playground and is accepted there; the
// editor's hover on a keyword, a diagnostic's tooltip and the error list
// link to entries that exist; the accessibility scan, light and dark; a
// screenshot left in SITEDIR/reference.png.
import path from "node:path";
import { pathToFileURL } from "node:url";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function reference(h) {
  const { browser, base, site, open, settled, shown, check, axe } = h;

  // 1. the page: its entries, and each example opening in the playground
  const page = await browser.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  await page.goto(base + "reference.html#ref-consider");
  const ids = await page.$$eval("#reference [id]", (es) => es.map((e) => e.id));
  for (const id of ["ref-text", "ref-sentences", "ref-quantifiers", "ref-types", "ref-equality", "ref-by", "ref-previous", "ref-proof", "ref-let", "ref-assume", "ref-thus", "ref-thesis", "ref-contradiction", "ref-now", "ref-consider", "ref-listing", "ref-messages", "ref-limits"])
    check(ids.includes(id), `reference: the entry #${id}`);
  const tries = await page.$$eval("#reference a.try", (as) => as.map((a) => [a.href, a.classList.contains("gives-error")]));
  check(tries.filter((t) => !t[1]).length >= 15, `reference: every construct has an example (${tries.length})`);
  await page.screenshot({ path: path.join(site, "reference.png") });
  await axe(page, "the reference");
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  await axe(page, "the reference in the dark scheme");
  await page.close();
  const play = await open(tries[0][0]);
  for (const [i, [href, error]] of tries.entries()) {
    if (i > 0) await play.evaluate((h) => (location.hash = h), new URL(href).hash);
    await play.waitForFunction((t) => !window.quorPlayground.pending && !window.quorPlayground.busy, { timeout: 5000 });
    await settled(play);
    const got = await shown(play);
    // an entry of the error index gives its error, or its warning
    check((error ? got.kind !== "accepted" || got.warnings > 0 : got.kind === "accepted") && got.text === Buffer.from(new URL(href).hash.slice(5), "base64url").toString(),
      `reference: example ${i + 1} opens in the playground, ${error ? "with its error or warning (the error index)" : "accepted"}`, got.kind);
  }

  // 2. the editor's links: a keyword's hover, a diagnostic's tooltip, the
  // error list
  {
    await play.evaluate(() => window.quorPlayground.load(new TextEncoder().encode("environ\n  reserve x for T;\n  A1: P[]\nbegin\n  P[] by A9\n")));
    await settled(play);
    const word = await play.evaluateHandle(() => [...document.querySelectorAll(".cm-line span")].find((s) => s.textContent === "reserve"));
    const wb = await word.boundingBox();
    await play.mouse.move(wb.x + 4, wb.y + wb.height / 2);
    const kw = await play.waitForSelector(".cm-keyword-help a", { timeout: 5000 }).then((e) => e.evaluate((a) => a.getAttribute("href")), () => null);
    check(kw === "reference.html#ref-types", "hover: a keyword links to its entry", kw);
    await play.mouse.move(0, 0);
    await sleep(200);
    const mark = await (await play.$(".cm-lintRange-error")).boundingBox();
    await play.mouse.move(mark.x + mark.width / 2, mark.y + mark.height / 2);
    const tip = await play.waitForSelector(".cm-tooltip-lint a", { timeout: 5000 }).then((e) => e.evaluate((a) => a.getAttribute("href")), () => null);
    check(tip === "reference.html#error-71", "hover: a diagnostic links to its message's entry", tip);
    await play.mouse.move(0, 0);
    const listed = await play.$$eval("#errors a", (as) => as.map((a) => a.getAttribute("href")));
    check(listed.length === 1 && listed[0] === "reference.html#error-71", "errors: each error links to its entry", listed.join());
    for (const n of [0, 41, 57, 70, 71, 72, 74, 75, 77, 81, 82, 83, 84, 85, 86, 87, 88, 89, 99, 101, 140, 2001, 2003])
      check(ids.includes(`error-${n}`), `reference: the message ${n} has its entry`);
  }
  await play.close();

  // 3. the single file: the reference as a view of its own
  {
    const p = await open(pathToFileURL(path.join(site, "quorliand.html")).href + "#ref-now");
    const view = () => p.evaluate(() => ({ view: document.body.dataset.view || "", shown: !document.getElementById("reference-view").hidden, editor: document.getElementById("editor").offsetParent !== null }));
    let v = await view();
    check(v.view === "reference" && v.shown && !v.editor, "single file: #ref-now shows the reference alone", JSON.stringify(v));
    await axe(p, "the single file's reference view");
    const href = await p.$eval("#reference-view a.try", (a) => a.getAttribute("href"));
    check(href.startsWith("#src="), "single file: the examples link within the page", href);
    await p.click("#reference-view a.try");
    await p.waitForFunction(() => !document.body.dataset.view, { timeout: 5000 }).catch(() => {});
    await p.waitForFunction((t) => window.quorPlayground.view.state.doc.toString() === t, { timeout: 5000 }, Buffer.from(href.slice(5), "base64url").toString()).catch(() => {});
    await settled(p);
    v = await view();
    check(!v.shown && v.editor && (await shown(p)).kind === "accepted", "single file: an example opens in the playground", JSON.stringify(v));
    await p.click("#reference-link");
    await p.waitForFunction(() => document.body.dataset.view === "reference", { timeout: 5000 }).catch(() => {});
    await p.click("#reference-view > nav a");
    await p.waitForFunction(() => !document.body.dataset.view, { timeout: 5000 }).catch(() => {});
    check(!(await view()).shown, "single file: the reference's link leads back to the playground");
    await p.close();
  }
  console.log(`reference: ${ids.length} anchors, ${tries.length} examples opened in the playground`);
}

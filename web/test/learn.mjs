// The playground's teaching and keeping, in the browser (called by
// browser.mjs with its harness): the whole tour walked lesson by lesson,
// the text kept over reloads and links, share links compressed and cleared
// by an edit, the warning before leaving, the download's name, wrapping,
// the dark scheme, the tooltip clear of the error list, and the
// accessibility scan on a lesson; a screenshot of a lesson is left in
// SITEDIR/lesson.png.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { pathToFileURL } from "node:url";
import { lessons } from "../content.mjs";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export async function learn(h) {
  const { base, site, root, open, settled, shown, check, native, axe } = h;
  const tour = lessons();
  const b64url = (s) => Buffer.from(s).toString("base64url");

  // puts the cursor at the end of line n (1-based) and types there
  const typeat = async (page, n, keys) => {
    await page.evaluate((n) => {
      const v = window.quorPlayground.view;
      v.focus();
      v.dispatch({ selection: { anchor: v.state.doc.line(n).to } });
    }, n);
    await page.keyboard.type(keys);
    await settled(page);
  };
  const lessonview = (page) =>
    page.evaluate(() => ({
      shown: !document.getElementById("lesson").hidden,
      title: document.getElementById("lesson-title").textContent,
      next: document.getElementById("lesson-next").disabled,
      status: document.getElementById("lesson-status").dataset.done,
      hints: document.querySelectorAll("#lesson-hints details").length,
      hash: location.hash,
    }));

  // 1. the whole tour: each exercise as the native binary lists it and not
  // accepted, each solution accepted, "Next lesson" onwards to the last
  {
    const page = await open(h.base + "index.html#lesson=1");
    // an accepted text that no longer makes the exercise's statement does
    // not complete the lesson
    await page.evaluate(() => {
      const v = window.quorPlayground.view;
      v.dispatch({ changes: { from: 0, to: v.state.doc.length, insert: "environ\n  A1: P[]\nbegin\n  P[] by A1\n" } });
    });
    await settled(page);
    check((await shown(page)).kind === "accepted" && (await lessonview(page)).status === "no", "tour: an accepted text without the exercise's statement completes nothing");
    await page.click("#lesson-reset");
    await settled(page);
    // the first lesson completed by typing, as a learner does
    await typeat(page, 5, " by A1, A2");
    check((await shown(page)).kind === "accepted" && (await lessonview(page)).status === "yes", "tour: lesson 1 completed by typing its justification");
    for (let i = 0; i < tour.length; i++) {
      const l = tour[i];
      const name = `tour: lesson ${i + 1} (${l.name})`;
      if (i > 0) {
        await page.click("#lesson-next");
        await page.waitForFunction((t) => document.getElementById("lesson-title").textContent === t, { timeout: 5000 }, l.title).catch(() => {});
        await settled(page);
      } else {
        await page.click("#lesson-reset");
        await settled(page);
      }
      const v = await lessonview(page);
      check(v.shown && v.title === l.title && v.hash === `#lesson=${i + 1}`, `${name}: opened by "Next lesson"`, JSON.stringify(v));
      check(v.next === (i === tour.length - 1), `${name}: "Next lesson" disabled only on the last`);
      check(v.hints === l.hints.length, `${name}: its hints`);
      const ex = await shown(page);
      const want = native(Buffer.from(l.exercise));
      check(ex.text === l.exercise && ex.kind !== "accepted" && ex.listing === want.listing.toString(), `${name}: the exercise, not accepted, as the native binary lists it`, ex.kind);
      await page.click("#lesson-solution");
      await settled(page);
      const so = await shown(page);
      check(so.text === l.solution && so.kind === "accepted" && so.listing === native(Buffer.from(l.solution)).listing.toString(), `${name}: "Show solution" gives an accepted text`, so.kind);
      check((await lessonview(page)).status === "yes", `${name}: completed once accepted`);
    }
    const p = await page.evaluate(() => JSON.parse(localStorage.getItem("quor.tour")));
    check(tour.every((l) => p.done[l.name]), "tour: the progress through every lesson is kept", JSON.stringify(p.done));
    // an attempt and the progress outlive the page
    await page.goto(base + "index.html#lesson=3");
    await page.waitForFunction(() => window.quorPlayground && window.quorPlayground.checks > 0);
    await settled(page);
    const back = await lessonview(page);
    check(back.title === tour[2].title && back.status === "yes" && (await shown(page)).text === tour[2].solution, "tour: a lesson opened again shows the last attempt and its completion", JSON.stringify(back));
    const picks = await page.$$eval("#lesson-pick option", (os) => os.map((o) => o.textContent));
    check(picks.length === tour.length && picks.every((t) => t.endsWith("✓")), "tour: the list of lessons marks the completed ones", picks.join(" | "));
    // a number that is no lesson leaves the page as it was
    await page.evaluate(() => (location.hash = "#lesson=999"));
    await sleep(100);
    check((await lessonview(page)).title === tour[2].title, "tour: #lesson=999 opens nothing");
    // the screenshot of a lesson, and the accessibility scan of it
    await page.click("#lesson-reset");
    await settled(page);
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    await page.screenshot({ path: path.join(site, "lesson.png") });
    await axe(page, "a lesson");
    await page.close();
  }

  // 2. the tour in the single file from disk
  {
    const page = await open(pathToFileURL(path.join(site, "quorliand.html")).href + "#lesson=2");
    check((await lessonview(page)).title === tour[1].title && (await shown(page)).text === tour[1].exercise, "tour: the single file opens #lesson=2");
    await page.click("#lesson-solution");
    await settled(page);
    check((await shown(page)).kind === "accepted", "tour: the single file's solution is accepted");
    await page.close();
  }

  // 3. the text is kept per tab: a reload brings back the edits, with no
  // warning, since nothing would be lost
  const dialogs = [];
  const page = await open(base + "index.html");
  page.on("dialog", (d) => {
    dialogs.push(d.type());
    d.accept();
  });
  {
    await typeat(page, 1, "\n== my own text");
    const text = (await shown(page)).text;
    await sleep(400);
    await page.reload();
    await page.waitForFunction(() => window.quorPlayground && window.quorPlayground.checks > 0);
    await settled(page);
    check((await shown(page)).text === text, "keeping: a reload brings back the edited text");
    check(dialogs.length === 0, "keeping: no warning on leaving when the text is kept", dialogs.join());
  }

  // 4. share: a compressed link; an edit takes it out of the address bar
  // and clears the status
  {
    const lib = fs.readFileSync(path.join(root, "tests", "cases", "bench", "library.in"), "utf8");
    const text = lib.slice(0, lib.lastIndexOf("\n", 4400) + 1);
    await page.evaluate((t) => window.quorPlayground.load(new TextEncoder().encode(t)), text);
    await settled(page);
    await page.click("#share");
    await page.waitForFunction(() => document.getElementById("share-status").textContent !== "");
    const link = await page.evaluate(() => location.href);
    const frag = new URL(link).hash;
    check(frag.startsWith("#z=") && zlib.inflateRawSync(Buffer.from(frag.slice(3), "base64url")).toString() === text,
      "share: the link is the deflated text", frag.slice(0, 40));
    check(link.length < 2600, `share: a ${(text.length / 1000).toFixed(1)} kB library text in a link of ${link.length} characters (under 2,600)`);
    const opened = await open(link);
    check((await shown(opened)).text === text, "share: the compressed link opens its text");
    await opened.close();
    await page.bringToFront();
    await typeat(page, 2, " ");
    const after = await page.evaluate(() => ({
      hash: location.hash,
      status: document.getElementById("share-status").textContent,
      link: document.getElementById("share-link").hidden,
    }));
    check(after.hash === "" && after.status === "" && after.link, "share: an edit clears the old link from the address bar and the status", JSON.stringify(after));
    for (const bad of ["#z=AAAA", "#z=" + b64url("not deflate at all")]) {
      const p = await open(base + "index.html" + bad);
      const notice = await p.$eval("#notice", (e) => (e.hidden ? "" : e.textContent));
      check(notice.includes("share link could not be read"), `share: a damaged compressed link (${bad}) is said so`, notice);
      await p.close();
    }
    await page.bringToFront();
  }

  // 5. a link opened over an edited text keeps both: the earlier one is
  // among the recent texts, and opens from there
  {
    await typeat(page, 1, "\n== keep me");
    const mine = (await shown(page)).text;
    const other = "environ\n  A1: P[]\nbegin\n  P[] by A1\n";
    await page.evaluate((h) => (location.hash = h), "#src=" + b64url(other));
    await page.waitForFunction((t) => window.quorPlayground.view.state.doc.toString() === t, { timeout: 5000 }, other).catch(() => {});
    await settled(page);
    const notice = await page.$eval("#notice", (e) => (e.hidden ? "" : e.textContent));
    check((await shown(page)).text === other && notice.includes("Recent texts"), "recent: a link opened over edits says where they are kept", notice);
    const entry = await page.evaluate((t) => {
      const e = JSON.parse(localStorage.getItem("quor.recent")).find((r) => r.text === t);
      return e ? e.id : null;
    }, mine);
    check(entry !== null, "recent: the edited text is kept");
    if (entry) {
      await page.select("#recent", entry);
      await settled(page);
      check((await shown(page)).text === mine && (await page.evaluate(() => location.hash)) === "", "recent: the kept text opens again, and the link leaves the address bar");
    }
  }

  // 6. the warning before leaving: only when the edits could not be kept
  {
    await page.evaluate(() => {
      Storage.prototype.setItem = () => {
        throw new DOMException("full", "QuotaExceededError");
      };
    });
    await typeat(page, 1, "\n== not kept");
    await sleep(400);
    await page.reload().catch(() => {});
    await sleep(300);
    check(dialogs.includes("beforeunload"), "keeping: a warning before leaving when the edits could not be kept", dialogs.join());
    await page.waitForFunction(() => window.quorPlayground && window.quorPlayground.checks > 0);
    await settled(page);
  }

  // 7. the download is named after the text
  {
    await page.select("#example", "first-steps");
    await settled(page);
    const dir = fs.mkdtempSync(path.join(site, "download-"));
    const cdp = await page.createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: dir });
    await page.click("#download");
    for (let i = 0; i < 100 && !fs.readdirSync(dir).some((f) => f.endsWith(".lst")); i++) await sleep(50);
    check(fs.readdirSync(dir).join() === "first-steps.lst", "download: named after the example", fs.readdirSync(dir).join());
    fs.rmSync(dir, { recursive: true, force: true });
  }

  // 8. long lines wrap in the editor and in the listing
  {
    const text = "== " + "a long comment ".repeat(60) + "\nenviron\n  A1: P[]\nbegin\n  P[] by A1\n";
    await page.evaluate((t) => window.quorPlayground.load(new TextEncoder().encode(t)), text);
    await settled(page);
    const w = await page.evaluate(() => {
      const s = document.querySelector(".cm-scroller");
      const l = document.getElementById("listing");
      return { editor: s.scrollWidth - s.clientWidth, listing: l.scrollWidth - l.clientWidth };
    });
    check(w.editor <= 1 && w.listing <= 1, "wrapping: no sideways scrolling in the editor or the listing", JSON.stringify(w));
  }

  // 9. the "Not accepted" tooltip stays clear of the error list
  {
    await page.select("#example", "mistakes");
    await settled(page);
    const marks = await page.$$(".cm-lintRange-error");
    let worst = null;
    let where = "";
    for (const m of marks.slice(-3)) {
      await m.evaluate((e) => e.scrollIntoView({ block: "center" }));
      await sleep(100);
      const box = await m.boundingBox();
      if (!box) continue;
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      const tip = await page.waitForSelector(".cm-tooltip-lint", { timeout: 3000 }).catch(() => null);
      if (!tip) continue;
      // where it settles: the editor places it again once its size is known
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
      await sleep(50);
      const overlap = await page.evaluate(() => {
        const a = document.querySelector(".cm-tooltip-lint").getBoundingClientRect();
        const b = document.querySelector("section.result").getBoundingClientRect();
        const o = Math.max(0, Math.min(a.right, b.right) - Math.max(a.left, b.left)) * Math.max(0, Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top));
        return [o, `tooltip ${a.left}-${a.right} x ${a.top}-${a.bottom}, result pane ${b.left}-${b.right}, editor ${document.querySelector(".cm-editor").getBoundingClientRect().right}`];
      });
      if (overlap[0] > (worst || 0)) where = overlap[1];
      worst = Math.max(worst || 0, overlap[0]);
      await page.mouse.move(0, 0);
      await sleep(150);
    }
    check(worst === 0, "tooltip: the hover of an error covers nothing of the result pane", `${worst}: ${where}`);
  }

  // 10. the dark scheme when the system asks for it, readable (axe's
  // contrast rules)
  {
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await sleep(100);
    const bg = await page.evaluate(() => [getComputedStyle(document.body).backgroundColor, getComputedStyle(document.querySelector(".cm-editor")).backgroundColor]);
    const dark = (c) => {
      const [r, g, b] = c.match(/\d+/g).map(Number);
      return r + g + b < 200;
    };
    check(bg.every(dark), "dark scheme: the page and the editor turn dark", bg.join(" "));
    await page.evaluate(() => document.activeElement && document.activeElement.blur());
    await axe(page, "the dark scheme");
    await page.goto(base + "index.html#lesson=7");
    await page.waitForFunction(() => window.quorPlayground && window.quorPlayground.checks > 0);
    await settled(page);
    await axe(page, "a lesson in the dark scheme");
    await page.emulateMediaFeatures([]);
  }
  await page.close();
  console.log(`tour: ${tour.length} lessons walked; keeping, share links, download, wrapping, tooltip, dark scheme checked`);
}

// The texts of the tour and of the reference against the native binary:
// node content.mjs NATIVEBIN.  Every lesson's exercise is not accepted and
// its solution is accepted; every example of the reference is accepted,
// and each listing it shows is exactly what checking its text writes.
import { spawnSync } from "node:child_process";
import { lessons, referenceTexts } from "../content.mjs";

const bin = process.argv[2];
let failures = 0;
function check(ok, what, detail = "") {
  if (!ok) {
    failures++;
    console.log("FAIL " + what + (detail ? "\n     " + detail.split("\n").slice(0, 20).join("\n     ") : ""));
  }
}
const run = (text) => spawnSync(bin, [], { input: text, encoding: "utf8" });

const ls = lessons();
check(ls.length >= 12, "the tour has at least 12 lessons", String(ls.length));
for (const l of ls) {
  const ex = run(l.exercise);
  check(ex.status === 1, `${l.name}: the exercise is not accepted (status 1)`, `status ${ex.status}\n${ex.stdout}`);
  const so = run(l.solution);
  check(so.status === 0, `${l.name}: the solution is accepted`, `status ${so.status}\n${so.stdout}`);
}
console.log(`tour: ${ls.length} lessons`);

const refs = referenceTexts();
for (const [i, t] of refs.entries()) {
  const r = run(t);
  const what = `reference, block ${i + 1} (${JSON.stringify(t.split("\n").find((l) => !l.startsWith("=") && !l.startsWith("!")))})`;
  if (t.startsWith("!!")) check(r.stdout === t, `${what}: the listing is what checking it again writes`, r.stdout);
  else check(r.status === 0, `${what}: accepted`, r.stdout);
}
console.log(`reference: ${refs.length} texts`);
console.log(failures ? `${failures} failure(s)` : "all passed");
process.exit(failures ? 1 : 0);

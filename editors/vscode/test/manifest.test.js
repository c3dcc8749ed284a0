// The manifest: the program the extension runs is never named by a
// workspace the user has not trusted.
const test = require("node:test");
const assert = require("node:assert");
const fs = require("node:fs");
const path = require("node:path");

const manifest = JSON.parse(fs.readFileSync(path.join(__dirname, "..", "package.json"), "utf8"));

test("quorliand.path is restricted in untrusted workspaces", () => {
  const setting = manifest.contributes.configuration.properties["quorliand.path"];
  assert.strictEqual(setting.scope, "machine-overridable");
  const trust = manifest.capabilities.untrustedWorkspaces;
  assert.strictEqual(trust.supported, "limited");
  assert.deepStrictEqual(trust.restrictedConfigurations, ["quorliand.path"]);
});

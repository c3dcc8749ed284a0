-- The language server through Neovim's built-in client, headless:
--   QUOR_BIN=build/quorliand QUOR_ROOT=. nvim --headless --clean -u NONE -c 'luafile tests/nvim/client.lua'
-- Opens every example and case text, waits for its diagnostics and compares
-- them with the error lines of the command line past syntax errors (line,
-- column, message);
-- then asks for definitions, references, hovers, the outline and
-- completions in examples/proofs.quor, edits it and follows the diagnostics;
-- then, on a text with a syntax error in the middle, goes through what the
-- server gives past it: diagnostics with their explanations in the message,
-- definition, references, hover, inlay hints, a quick fix and a rename
-- applied as Neovim applies them, highlights, folding, selection ranges,
-- semantic tokens, workspace symbols and pulled diagnostics.
-- Ends Neovim with status 0 when everything held, 1 otherwise.
local bin = os.getenv("QUOR_BIN")
local root = os.getenv("QUOR_ROOT")
local failures, checks = 0, 0
-- no swap files: the syntax test may have the same examples open
vim.o.swapfile = false
vim.opt.shortmess:append("A")

local function check(cond, what)
  checks = checks + 1
  if not cond then
    failures = failures + 1
    io.stderr:write("FAIL: " .. what .. "\n")
  end
end

local function finish()
  io.stderr:write(string.format("%d checks, %d failed\n", checks, failures))
  vim.cmd((failures == 0 and checks > 0) and "qall!" or "cquit! 1")
end

-- The versions of the diagnostics published for each document.
local published = {}
local original = vim.lsp.handlers["textDocument/publishDiagnostics"]
vim.lsp.handlers["textDocument/publishDiagnostics"] = function(err, result, ctx, config)
  published[result.uri] = result.version or true
  return original(err, result, ctx, config)
end

local client = vim.lsp.start_client({ name = "quorliand", cmd = { bin, "--lsp" }, root_dir = root })
check(client ~= nil, "the server starts")

-- Opens path in a buffer of its own, attached to the server, and waits for
-- its first diagnostics.
local function open(path)
  vim.cmd("edit! " .. vim.fn.fnameescape(path))
  local buf = vim.api.nvim_get_current_buf()
  local uri = vim.uri_from_bufnr(buf)
  published[uri] = nil
  vim.lsp.buf_attach_client(buf, client)
  local ok = vim.wait(10000, function() return published[uri] ~= nil end, 5)
  check(ok, path .. ": diagnostics arrive")
  if not ok then
    finish() -- a server that does not answer answers nothing else either
  end
  return buf, uri
end

-- The command line's error lines for path: {line, column (bytes), message}.
local function expected(path)
  local out = vim.fn.systemlist({ bin, "--errors", "--keep-going", "--column-unit=byte", path })
  local errs = {}
  for _, l in ipairs(out) do
    local line, col, msg = l:match(":(%d+):(%d+): error: (.*)$")
    if line then
      table.insert(errs, { line = tonumber(line), col = tonumber(col), msg = msg })
    end
  end
  return errs
end

local function compare(path, buf)
  local want = expected(path)
  local got = vim.diagnostic.get(buf, { severity = vim.diagnostic.severity.ERROR })
  table.sort(got, function(a, b)
    if a.lnum ~= b.lnum then return a.lnum < b.lnum end
    return a.col < b.col
  end)
  check(#got == #want, string.format("%s: %d diagnostics, %d errors", path, #got, #want))
  -- Each error of the listing has its diagnostic: the same message, and
  -- for all but "Not accepted" (which covers its statement) the same line
  -- and column.
  for _, w in ipairs(want) do
    local found = false
    for _, d in ipairs(got) do
      local first = d.message:match("^[^\n]*")
      if first == w.msg then
        if w.msg == "Not accepted" then
          found = found or (d.lnum + 1 <= w.line)
        else
          found = found or (d.lnum + 1 == w.line and d.col + 1 == w.col)
        end
      end
    end
    check(found, string.format("%s:%d:%d: %s has its diagnostic", path, w.line, w.col, w.msg))
  end
end

local function texts()
  local list = vim.fn.glob(root .. "/examples/*.quor", false, true)
  for _, f in ipairs(vim.fn.glob(root .. "/tests/cases/*/*.in", false, true)) do
    -- command-line cases and texts that are not UTF-8 are left out
    local args = f:gsub("%.in$", ".args")
    local bytes = table.concat(vim.fn.readfile(f, "b"), "\n")
    if vim.fn.filereadable(args) == 0 and vim.fn.strchars(bytes) >= 0 and vim.str_utfindex and
        pcall(vim.str_utfindex, bytes) then
      table.insert(list, f)
    end
  end
  return list
end

for _, path in ipairs(texts()) do
  local buf = open(path)
  compare(path, buf)
  if path:match("%.quor$") then
    -- every example: its semantic tokens (five numbers each, one at least
    -- per line with a word), a fold for each proof, a hint for each step
    local u = vim.uri_from_bufnr(buf)
    local function ask(method, params)
      params.textDocument = { uri = u }
      local r = vim.lsp.buf_request_sync(buf, method, params, 5000)
      return r and r[client] and r[client].result
    end
    local toks = ask("textDocument/semanticTokens/full", {})
    check(toks and #toks.data > 0 and #toks.data % 5 == 0, path .. ": semantic tokens")
    local text = table.concat(vim.api.nvim_buf_get_lines(buf, 0, -1, false), "\n")
    if text:find("\n%s*proof") then
      local folds = ask("textDocument/foldingRange", {})
      check(folds and #folds >= 2, path .. ": folding ranges")
      local hints = ask("textDocument/inlayHint", { range = { start = { line = 0, character = 0 }, ["end"] = { line = 9999, character = 0 } } })
      check(hints and #hints > 0, path .. ": inlay hints")
    end
  end
  vim.cmd("bwipeout! " .. buf)
end

-- Requests on examples/proofs.quor, at the nth occurrence of a word.
local proofs = root .. "/examples/proofs.quor"
local buf, uri = open(proofs)
local lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
local function at(word, nth, delta)
  local n = 0
  for i, l in ipairs(lines) do
    local code = l:gsub("==.*", "")
    local s = 1
    while true do
      local a = code:find(word, s, true)
      if not a then break end
      n = n + 1
      if n == (nth or 1) then return { line = i - 1, character = a - 1 + (delta or 0) } end
      s = a + 1
    end
  end
  error("no " .. word)
end
local function request(method, params)
  params.textDocument = { uri = uri }
  local r = vim.lsp.buf_request_sync(buf, method, params, 5000)
  check(r and r[client] and not r[client].err, method .. " answers")
  return r and r[client] and r[client].result
end

local def = request("textDocument/definition", { position = at("T1", 2) })
check(def and def.range.start.line == at("T1", 1).line, "definition of T1: its label")
local prev = request("textDocument/definition", { position = at("_PREVIOUS", 1) })
check(prev and lines[prev.range.start.line + 1]:find("assume P%[a%]"), "definition of _PREVIOUS: the step")
local a = request("textDocument/definition", { position = at("R[a]", 1, 2) })
check(a and lines[a.range.start.line + 1]:find("given a being T"),
  "definition of a: its given, not " .. vim.inspect(a))

local refs = request("textDocument/references", { position = at("T1", 1), context = { includeDeclaration = true } })
local n = 0
for _, l in ipairs(lines) do
  local code = l:gsub("==.*", "")
  for _ in code:gmatch("T1") do n = n + 1 end
end
check(refs and #refs == n, "references of T1: " .. (refs and #refs or 0) .. " of " .. n)

local hover = request("textDocument/hover", { position = at("T1", 2) })
local text = hover and (hover.contents.value or hover.contents)
check(type(text) == "string" and text:find("for x holds P%[x%] implies R%[x%]"), "hover on T1: its sentence")
hover = request("textDocument/hover", { position = at("a being", 1) })
text = hover and (hover.contents.value or hover.contents)
check(type(text) == "string" and text:find("constant"), "hover on a: a constant")
hover = request("textDocument/hover", { position = at("thus R[y]", 1) })
text = hover and (hover.contents.value or hover.contents)
check(type(text) == "string" and text:find("thesis"), "hover in a proof: the thesis")

local syms = request("textDocument/documentSymbol", {})
check(syms and #syms == 2 and syms[1].name == "environ" and syms[2].name == "begin", "outline: environ and begin")
check(syms and syms[2].children and syms[2].children[1].name == "T1" and
  syms[2].children[1].children[1].name == "proof", "outline: T1 and its proof")

-- Completion after "by " on a new last line.
local last = #lines
vim.api.nvim_buf_set_lines(buf, last, last, false, { "  ;P[a] implies R[a] by " })
vim.wait(2000, function() return published[uri] ~= nil end)
local items = request("textDocument/completion", { position = { line = last, character = 24 } })
items = items and (items.items or items) or {}
local labels = {}
for _, i in ipairs(items) do labels[i.label] = true end
check(labels["T1"] and labels["A1"] and not labels["H"], "completion after by: the labels in scope")

-- Edits: a wrong citation gives its error where it is, undoing it clears it.
vim.api.nvim_buf_set_lines(buf, last, last + 1, false, {})
published[uri] = nil
vim.wait(5000, function() return published[uri] ~= nil and #vim.diagnostic.get(buf) == 0 end, 5)
check(#vim.diagnostic.get(buf) == 0, "the text is accepted again")
vim.api.nvim_buf_set_lines(buf, last, last, false, { "  ;R[a] by A9" })
vim.wait(5000, function() return #vim.diagnostic.get(buf) > 0 end, 5)
local d = vim.diagnostic.get(buf)[1]
check(d and d.lnum == last and d.message:find("Undeclared label"), "an edit's error follows it")
vim.api.nvim_buf_set_lines(buf, last, last + 1, false, {})
vim.wait(5000, function() return #vim.diagnostic.get(buf) == 0 end, 5)
check(#vim.diagnostic.get(buf) == 0, "and goes with it")

-- The quick fix of a "Not accepted": the references that make it accepted,
-- asked for at the error, and the edit it carries, made by the editor.
vim.api.nvim_buf_set_lines(buf, last, last, false, { "  ;P[a] implies R[a]" })
vim.wait(5000, function() return #vim.diagnostic.get(buf) > 0 end, 5)
d = vim.diagnostic.get(buf)[1]
check(d and d.lnum == last and d.message:find("Not accepted"), "a statement without its reference is not accepted")
local fixes = request("textDocument/codeAction", {
  range = { start = { line = last, character = 0 }, ["end"] = { line = last, character = 0 } },
  context = { diagnostics = {} },
}) or {}
local fix
for _, f in ipairs(fixes) do
  if not fix and f.title:find("^cite ") then fix = f end
end
check(fix and fix.kind == "quickfix" and fix.isPreferred,
  "the quick fix names what to cite: " .. vim.inspect(fix and fix.title))
if fix then
  vim.lsp.util.apply_workspace_edit(fix.edit, "utf-16")
  vim.wait(5000, function() return #vim.diagnostic.get(buf) == 0 end, 5)
  check(#vim.diagnostic.get(buf) == 0, "made, the quick fix has the statement accepted")
  check(vim.api.nvim_buf_get_lines(buf, last, last + 1, false)[1]:find("by "), "the reference is written")
end

-- A text with a syntax error in the middle.
local dir = vim.fn.tempname()
vim.fn.mkdir(dir, "p")
local middle = dir .. "/middle.quor"
vim.fn.writefile({
  "environ",
  "  A1: for x being T holds P[x] & Q[x];",
  "  given a being T",
  "begin",
  "  P[a] and Q[a] by A1;",
  "  T1: for y being T holds Q[y]",
  "  proof",
  "    let z be T;",
  "    thus Q[z] by A1",
  "  end;",
  "  Q[a] by T1;",
  "  R[a] by A1",
}, middle)
buf, uri = open(middle)
lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
local diags = vim.diagnostic.get(buf)
table.sort(diags, function(x, y) return x.lnum < y.lnum end)
check(#diags == 2 and diags[1].lnum == 4 and diags[2].lnum == 11, "diagnostics past the syntax error: " .. #diags)
check(diags[2] and diags[2].message:find("\nin the case where"), "the explanations in the message")
def = request("textDocument/definition", { position = at("T1", 2) })
check(def and def.range.start.line == 5, "definition past the error")
refs = request("textDocument/references", { position = at("T1", 1), context = { includeDeclaration = true } })
check(refs and #refs == 2, "references past the error")
hover = request("textDocument/hover", { position = at("thus", 1) })
text = hover and (hover.contents.value or hover.contents)
check(type(text) == "string" and text:find("thesis:\n```\nQ%[z%]"), "hover past the error, its fence on a line of its own")
local hints = request("textDocument/inlayHint", { range = { start = { line = 0, character = 0 }, ["end"] = { line = 99, character = 0 } } })
local hinted = false
for _, h in ipairs(hints or {}) do hinted = hinted or h.label:find("thesis: Q%[z%]") ~= nil end
check(hinted, "inlay hints: the thesis after a step")
local actions = request("textDocument/codeAction", { range = { start = at("and", 1), ["end"] = at("and", 1) },
  context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(buf, 4) } })
check(actions and actions[1] and actions[1].kind == "quickfix", "a quick fix for and")
if actions and actions[1] then
  vim.lsp.util.apply_workspace_edit(actions[1].edit, "utf-16")
  check(vim.api.nvim_buf_get_lines(buf, 4, 5, false)[1] == "  P[a] & Q[a] by A1;", "the fix applied")
  vim.wait(5000, function() return #vim.diagnostic.get(buf) == 1 end, 5)
  check(#vim.diagnostic.get(buf) == 1, "and its error gone")
end
local edit = request("textDocument/rename", { position = at("T1", 1), newName = "Lemma" })
if edit then vim.lsp.util.apply_workspace_edit(edit, "utf-16") end
lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
check(lines[6]:find("^  Lemma:") and lines[11]:find("by Lemma;"), "rename applied")
vim.wait(5000, function() return #vim.diagnostic.get(buf) == 1 end, 5)
local hl = request("textDocument/documentHighlight", { position = at("Lemma", 1) })
check(hl and #hl == 2, "highlights")
local folds = request("textDocument/foldingRange", {})
check(folds and #folds == 2, "folding: the environ and the proof")
local sel = request("textDocument/selectionRange", { positions = { at("A1", 2) } })
check(sel and sel[1] and sel[1].parent, "selection ranges")
local toks = request("textDocument/semanticTokens/full", {})
check(toks and #toks.data > 50 and toks.resultId, "semantic tokens")
local delta = request("textDocument/semanticTokens/full/delta", { previousResultId = toks and toks.resultId or "" })
check(delta and delta.edits and #delta.edits == 0, "their delta: no change")
local ws = vim.lsp.buf_request_sync(buf, "workspace/symbol", { query = "Lemma" }, 5000)
check(ws and ws[client] and ws[client].result and #ws[client].result == 1, "workspace symbols")
local pulled = request("textDocument/diagnostic", {})
check(pulled and pulled.kind == "full" and #pulled.items == 1, "pulled diagnostics")
vim.cmd("bwipeout! " .. buf)
vim.fn.delete(dir, "rf")

finish()

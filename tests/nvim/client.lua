-- The language server through Neovim's built-in client, headless:
--   QUOR_BIN=build/quorliand QUOR_ROOT=. nvim --headless --clean -u NONE -c 'luafile tests/nvim/client.lua'
-- Opens every example and case text, waits for its diagnostics and compares
-- them with the error lines of the command line past syntax errors (line,
-- column, message);
-- then asks for definitions, references, hovers, the outline and
-- completions in examples/proofs.quor, edits it and follows the diagnostics.
-- Ends Neovim with status 0 when everything held, 1 otherwise.
local bin = os.getenv("QUOR_BIN")
local root = os.getenv("QUOR_ROOT")
local failures, checks = 0, 0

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

finish()

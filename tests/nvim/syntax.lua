-- The Vim syntax file and file-type detection (editors/vim), in Neovim,
-- headless:
--   QUOR_ROOT=. nvim --headless --clean -c 'luafile tests/nvim/syntax.lua'
-- Opens every example through the ftdetect rules and checks the syntax
-- groups of its keywords, comments, labels, types, predicates and
-- justifications (over several lines), and of "and", which is no operator.
local root = os.getenv("QUOR_ROOT") or "."
local checks, failures = 0, 0
local function check(ok, what)
  checks = checks + 1
  if not ok then
    failures = failures + 1
    io.stderr:write("FAIL: " .. what .. "\n")
  end
end

-- no swap files: the client test may have the same examples open
vim.o.swapfile = false
vim.opt.shortmess:append("A")
vim.opt.runtimepath:prepend(root .. "/editors/vim")
vim.cmd("filetype off")
vim.cmd("filetype plugin on")
vim.cmd("syntax on")

local function group(line, col)
  return vim.fn.synIDattr(vim.fn.synID(line, col, 1), "name")
end

local keywords = { environ = true, begin = true, proof = true, now = true, ["end"] = true, let = true,
  assume = true, thus = true, given = true, reserve = true, holds = true, implies = true, ["for"] = true }

for _, path in ipairs(vim.fn.glob(root .. "/examples/*.quor", false, true)) do
  vim.cmd("edit! " .. vim.fn.fnameescape(path))
  check(vim.bo.filetype == "quorliand", path .. ": file type")
  check(vim.bo.commentstring == "== %s", path .. ": comment string")
  for n, l in ipairs(vim.api.nvim_buf_get_lines(0, 0, -1, false)) do
    local code = l:gsub("==.*", "")
    local c = l:find("==", 1, true)
    if c then check(group(n, c) == "quorComment", string.format("%s:%d: a comment", path, n)) end
    for s, w in code:gmatch("()([%a_][%w_]*'*)") do
      local before = s == 1 and "" or code:sub(s - 1, s - 1)
      if keywords[w] and not before:match("[%w_]") then
        local g = group(n, s)
        check(g == "quorSection" or g == "quorReasoning" or g == "quorDeclaration" or g == "quorOperator" or
          g == "quorJustification",
          string.format("%s:%d: %s is a keyword, not %s", path, n, w, g))
      end
    end
    local label = code:match("^%s*()[%w_]+'*%s*:")
    if label then check(group(n, label) == "quorLabel", string.format("%s:%d: a label", path, n)) end
  end
end

-- chosen lines
vim.cmd("enew!")
vim.bo.filetype = "quorliand"
vim.api.nvim_buf_set_lines(0, 0, -1, false, {
  "environ",
  "  given a being T;",
  "  A: P[a] and Q[a]",
  "begin",
  "  P[a] by A,",
  "    B; == the rest",
})
vim.cmd("syntax sync fromstart")
check(group(2, 17) == "quorType", "the type after being: " .. group(2, 17))
check(group(3, 6) == "quorPredicate", "a predicate: " .. group(3, 6))
check(group(3, 11) == "quorError", "and is an error: " .. group(3, 11))
check(group(5, 11) == "quorLabelRef", "a cited label: " .. group(5, 11))
check(group(6, 5) == "quorLabelRef", "a cited label on the next line: " .. group(6, 5))
check(group(6, 8) == "quorComment", "the comment after it: " .. group(6, 8))

io.stderr:write(string.format("%d checks, %d failed\n", checks, failures))
vim.cmd((failures == 0 and checks > 0) and "qall!" or "cquit! 1")

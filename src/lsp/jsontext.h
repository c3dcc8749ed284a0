// Repairs of a JSON text that the parser would refuse whole, though a
// client means it: lone UTF-16 surrogate escapes.
#pragma once

#include <string>
#include <string_view>

namespace lsp
{

// The text with every \uXXXX escape of a lone surrogate (a high one not
// followed by a low one's escape, a low one not after a high one) written
// \uFFFD: one UTF-16 unit for one, so that positions in the text stay in
// step with the client's.  Escapes are recognised in strings only, and an
// escaped backslash is not the start of one.
std::string lonesurrogates(std::string_view json);

} // namespace lsp

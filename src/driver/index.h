// The names, uses and outline of the text just checked, from the
// analyzer's index into the result.
#pragma once

#include <string_view>

namespace quor {

struct CheckResult;

// Call after the parse, while the core's tables still hold the text.
void indexresult(CheckResult &r, std::string_view text);

} // namespace quor

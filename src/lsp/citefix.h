// The language server's quick fix "cite A3, C7": for the "Not accepted"
// errors in a range of a document, the references that make each one
// accepted, found by a check of the text with the reference search, made
// only when the client asks for the actions there and stopped as soon as
// the request is cancelled.
#pragma once

#include <quorliand/check.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lsp
{

struct CiteFix {
    quor::CheckDiagnostic diagnostic; // the "Not accepted" it fixes
    quor::CheckSuggestion suggestion;
    bool preferred = false; // the first suggestion for its error
};

// The fixes for the "Not accepted" errors of text whose statement meets
// the lines of [from, to]; std::nullopt when stop() said, during the search, that the
// request was cancelled.
std::optional<std::vector<CiteFix>> citefixes(std::string_view text, long from, long to,
                                              const std::function<bool()> &stop);

// "cite A3, C7"
std::string citetitle(const quor::CheckSuggestion &s);

} // namespace lsp

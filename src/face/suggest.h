// The reference search's results as the faces show them: JSON for
// --format=json, the language server and the page; the note lines of
// --errors; SARIF fixes.
#pragma once

#include <quorliand/check.h>
#include "textpos.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace face
{

// {"cite": [...], "edit": {"start", "end", "text"}}, positions as positionjson's.
nlohmann::json suggestionjson(const TextIndex &index, const quor::CheckSuggestion &s);
// "cite A3, C7 to have it accepted" (or, with nothing to cite, "drop its
// references to have it accepted").
std::string suggestionmessage(const quor::CheckSuggestion &s);
// The note lines --errors --suggest writes under a "Not accepted": the
// first suggestion, or what the search found when it found none.
std::vector<std::string> suggestionnotes(const quor::CheckDiagnostic &d);
// "A7 is not needed", "A7 and B2 are not needed".
std::string unneededmessage(const quor::CheckUnneeded &u);
// The SARIF "fixes" of a diagnostic: one per suggestion.
nlohmann::json sariffixes(const TextIndex &index, const nlohmann::json &artifact,
                          const quor::CheckDiagnostic &d);

} // namespace face

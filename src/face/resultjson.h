// The JSON form of check results, shared by the faces: the command line's
// --format=json, the language server and the WebAssembly page.
//
// One file's object:
//   {"file", "status", "verdict", "listing", ["listingBase64"], ["fault"],
//    "diagnostics": [D...], "warnings": [D...], "theses": [T...],
//    "thesisAt": [S...]}
// a diagnostic D:
//   {"line", "column", "number", "message", "severity", "start", "end",
//    "marked", "related": [string...], "notes": [string...]}
// with "line" and "column" as the listing marks them (1-based; bytes for
// "Not accepted", tab-stopped columns otherwise), "marked" the character the
// listing marks, and "start"/"end"/"marked" positions {"offset", "line",
// "character"}: a byte offset into the text, a 0-based line and a 0-based
// column in UTF-16 code units, as editors and the language server protocol
// count them; a thesis T: {"start", "end", "thesis"}.  "thesisAt" gives
// where each thesis is the one at the cursor (thesis.h): stretches
// {"start", "end", "thesis"} with the index of the thesis in "theses".
//
// Strings are valid UTF-8: bytes that are not are replaced by U+FFFD, and a
// listing that is not valid UTF-8 is also given unchanged as listingBase64.
#pragma once

#include <quorliand/check.h>
#include "textpos.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace face
{

// The version of the document's form ("version" in runjson).
constexpr int JSON_VERSION = 1;

// "accepted", "errors", "stopped", or "unfinished" (memory ran out).
const char *verdict(int status);

// {"offset", "line", "character"} of a byte offset.
nlohmann::json positionjson(const TextIndex &index, long offset);

// One file: its name as given ("<stdin>" for standard input), the text
// that was checked and its result.
// Without withlisting, "listing" and "listingBase64" are left out, for a
// writer that streams them.
nlohmann::json filejson(std::string_view file, std::string_view text, const quor::CheckResult &r,
                        bool withlisting = true);

// The whole run: {"version", "status", "files"}.
nlohmann::json runjson(int status, nlohmann::json files);

// The same document written as the files are checked, each file's object
// as soon as it is made: open(), then file(f) for each, then close(status)
// give together exactly runjson(status, files).dump().
class RunJsonWriter
{
  public:
    std::string open() const;
    std::string file(const nlohmann::json &f);
    // What goes before the next file made by other means: "" or ",".
    const char *separator() noexcept;
    std::string close(int status) const;

  private:
    bool first = true;
};

} // namespace face

// The WebAssembly face: the page's worker hands a text in as bytes and gets
// the result back as one JSON document, the record of one file that the
// command line's --format=json writes.
#include <quorliand/check.h>
#include "resultjson.h"

#include <cstddef>
#include <string>
#include <string_view>

using namespace quor;

namespace
{

std::string out; // the last result, held until the next check

} // namespace

extern "C" {

// Checks the `len` bytes at `text`; returns the result's JSON, valid until
// the next call, and its length through quor_length.
const char *quor_check(const char *text, std::size_t len)
{
    std::string_view in(text, len);
    CheckOptions options;
    options.index = false;   // the page shows no symbols or outline
    options.tolerant = true; // every error of a half-typed text, not just the first
    CheckResult r = checktext(in, options);
    out = face::filejson("<playground>", in, r).dump();
    return out.c_str();
}

// The same, with the references that make each "Not accepted" accepted
// searched (the page's Suggest button).
const char *quor_suggest(const char *text, std::size_t len)
{
    std::string_view in(text, len);
    CheckOptions options;
    options.index = false;
    options.tolerant = true;
    options.suggest = CHECK_SUGGEST_FAILED;
    CheckResult r = checktext(in, options);
    out = face::filejson("<playground>", in, r).dump();
    return out.c_str();
}

std::size_t quor_length()
{
    return out.size();
}

// Checks the text and returns only its status: the check alone, with the
// options the native benchmark uses, for the benchmark.
int quor_status(const char *text, std::size_t len)
{
    return checktext(std::string_view(text, len)).status;
}
}

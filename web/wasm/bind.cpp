// The WebAssembly face: the page's worker hands a text in as bytes and gets
// the result back as one JSON document, the command line's --format=json
// record of one file.
#include "driver/check.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace
{

std::string out; // the last result, held until the next check

nlohmann::json position(std::string_view text, long offset)
{
    long line = 1, character = 0;
    for (long i = 0; i < offset && i < static_cast<long>(text.size()); i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            line++;
            character = 0;
        } else if ((c & 0xC0) != 0x80) {
            character += c >= 0xF0 ? 2 : 1;
        }
    }
    return {{"offset", offset}, {"line", line}, {"character", character}};
}

std::string verdict(int status)
{
    switch (status) {
    case CHECK_OK: return "accepted";
    case CHECK_SORRY: return "errors";
    case CHECK_FATAL: return "stopped";
    default: return "failed";
    }
}

} // namespace

extern "C" {

// Checks the `len` bytes at `text`; returns the result's JSON, valid until
// the next call, and its length through quor_length.
const char *quor_check(const char *text, std::size_t len)
{
    std::string_view in(text, len);
    CheckResult r = checktext(in);
    nlohmann::json f;
    f["file"] = "<playground>";
    f["status"] = r.status;
    f["verdict"] = verdict(r.status);
    f["listing"] = r.listing;
    nlohmann::json ds = nlohmann::json::array();
    for (const CheckDiagnostic &d : r.diagnostics) {
        ds.push_back({{"line", d.line},
                      {"column", d.column},
                      {"number", d.number},
                      {"message", d.message},
                      {"severity", "error"},
                      {"start", position(in, d.range.start)},
                      {"end", position(in, d.range.end)},
                      {"related", d.related},
                      {"notes", d.notes}});
    }
    f["diagnostics"] = ds;
    if (!r.fault.empty())
        f["fault"] = r.fault;
    out = f.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return out.c_str();
}

std::size_t quor_length()
{
    return out.size();
}
}

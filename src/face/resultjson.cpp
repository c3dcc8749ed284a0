#include "resultjson.h"
#include "thesis.h"

#include <utility>

using namespace quor;

namespace face
{

using nlohmann::json;

const char *verdict(int status)
{
    switch (status) {
    case CHECK_OK: return "accepted";
    case CHECK_SORRY: return "errors";
    case CHECK_FATAL: return "stopped";
    default: return "unfinished";
    }
}

json positionjson(const TextIndex &index, long offset)
{
    LinePos p = index.utf16(offset);
    offset = index.offset(p);
    return {{"offset", offset}, {"line", p.line}, {"character", p.character}};
}

namespace
{

json strings(const std::vector<std::string> &v)
{
    json a = json::array();
    for (const std::string &s : v)
        a.push_back(utf8(s));
    return a;
}

json diagnosticjson(const TextIndex &index, const CheckDiagnostic &d, const char *severity)
{
    return {{"line", d.line},
            {"column", d.column},
            {"number", d.number},
            {"message", utf8(d.message)},
            {"severity", severity},
            {"start", positionjson(index, d.range.start)},
            {"end", positionjson(index, d.range.end)},
            {"marked", positionjson(index, d.marked)},
            {"beyond", d.beyond},
            {"related", strings(d.related)},
            {"notes", strings(d.notes)}};
}

} // namespace

json filejson(std::string_view file, std::string_view text, const CheckResult &r, bool withlisting)
{
    TextIndex index(text);
    json f = {{"file", utf8(file)}, {"status", r.status}, {"verdict", verdict(r.status)}};
    if (withlisting) {
        f["listing"] = utf8(r.listing);
        if (!validutf8(r.listing))
            f["listingBase64"] = base64(r.listing);
    }
    if (!r.fault.empty())
        f["fault"] = utf8(r.fault);
    json ds = json::array();
    for (const CheckDiagnostic &d : r.diagnostics)
        ds.push_back(diagnosticjson(index, d, "error"));
    f["diagnostics"] = std::move(ds);
    json ws = json::array();
    for (const CheckDiagnostic &d : r.warnings)
        ws.push_back(diagnosticjson(index, d, "warning"));
    f["warnings"] = std::move(ws);
    json ts = json::array();
    for (const CheckThesis &t : r.theses)
        ts.push_back({{"start", positionjson(index, t.range.start)},
                      {"end", positionjson(index, t.range.end)},
                      {"thesis", utf8(t.thesis)}});
    f["theses"] = std::move(ts);
    // where each thesis is the one at the cursor (thesis.h)
    json at = json::array();
    for (const ThesisSpan &s : thesisspans(r))
        at.push_back({{"start", positionjson(index, s.start)},
                      {"end", positionjson(index, s.end)},
                      {"thesis", s.thesis}});
    f["thesisAt"] = std::move(at);
    return f;
}

json runjson(int status, json files)
{
    return {{"version", JSON_VERSION}, {"status", status}, {"files", std::move(files)}};
}

// The members in the order dump() writes them, by name: files, status,
// version.
std::string RunJsonWriter::open() const
{
    return "{\"files\":[";
}

std::string RunJsonWriter::file(const json &f)
{
    // the separator is taken only once the object is made: a file that
    // fails on the way leaves the document as it was
    std::string s = first ? "" : ",";
    s += f.dump(-1, ' ', false, json::error_handler_t::replace);
    first = false;
    return s;
}

const char *RunJsonWriter::separator() noexcept
{
    const char *s = first ? "" : ",";
    first = false;
    return s;
}

std::string RunJsonWriter::close(int status) const
{
    return "],\"status\":" + json(status).dump() + ",\"version\":" + json(JSON_VERSION).dump() +
           "}";
}

} // namespace face

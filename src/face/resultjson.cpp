/*
 * Turns check results into JSON, one object for each file, and joins these into a run's document
 * either in memory or piece by piece. filejson makes one TextIndex over the text and hands it to
 * its helpers, so the positions in an object are all measured against the same text, which must be
 * the one the result was made from. RunJsonWriter remembers only whether a file has been written
 * yet, so its calls must come in the order of the output.
 */
#include "resultjson.h"
#include "thesis.h"
#include "suggest.h"

#include <utility>

using namespace quor;

namespace face
{

using nlohmann::json;

const char *verdict(int status)
{
    // A status outside the three named cases reads as unfinished, so a new status needs its own
    // case here.
    switch (status) {
    case CHECK_OK: return "accepted";
    case CHECK_SORRY: return "errors";
    case CHECK_FATAL: return "stopped";
    default: return "unfinished";
    }
}

json positionjson(const TextIndex &index, long offset)
{
    // The offset is taken back from the line and character, so that all three members name one
    // place even where the conversion moved it.
    LinePos p = index.utf16(offset);
    offset = index.offset(p);
    return {{"offset", offset}, {"line", p.line}, {"character", p.character}};
}

namespace
{

json strings(const std::vector<std::string> &v)
{
    // Made an array from the start: a default json is null, and an empty v would be written as
    // null instead of [].
    json a = json::array();
    for (const std::string &s : v)
        a.push_back(utf8(s));
    return a;
}

json plaindiagnostic(const TextIndex &index, const CheckDiagnostic &d, const char *severity)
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

json diagnosticjson(const TextIndex &index, const CheckDiagnostic &d, const char *severity,
                    bool suggested)
{
    json j = plaindiagnostic(index, d, severity);
    // With a search asked for, both members are present even when it found nothing, so an empty
    // array differs from a diagnostic that was not searched.
    if (suggested) {
        json ss = json::array();
        for (const CheckSuggestion &s : d.suggestions)
            ss.push_back(suggestionjson(index, s));
        j["suggestions"] = std::move(ss);
        j["searchExhausted"] = d.suggestexhausted;
    }
    return j;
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
    // Only errors numbered 99 can carry suggestions, and only when the check ran with a search;
    // warnings never do.
    for (const CheckDiagnostic &d : r.diagnostics)
        ds.push_back(diagnosticjson(index, d, "error",
                                    r.suggested != CHECK_SUGGEST_NONE && d.number == 99));
    f["diagnostics"] = std::move(ds);
    json ws = json::array();
    for (const CheckDiagnostic &d : r.warnings)
        ws.push_back(diagnosticjson(index, d, "warning", false));
    f["warnings"] = std::move(ws);
    // Every thesis gets an entry, in the order of r.theses: thesisAt refers to them by index, so
    // skipping one here would shift the rest.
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
    if (r.suggested == CHECK_SUGGEST_ALL) {
        json us = json::array();
        for (const CheckUnneeded &u : r.unneeded) {
            json labels = json::array();
            for (const std::string &l : u.labels)
                labels.push_back(utf8(l));
            us.push_back({{"start", positionjson(index, u.range.start)},
                          {"end", positionjson(index, u.range.end)},
                          {"line", u.line},
                          {"column", u.column},
                          {"unneeded", std::move(labels)},
                          {"message", unneededmessage(u)},
                          {"suggestion", suggestionjson(index, u.keep)}});
        }
        f["unneeded"] = std::move(us);
    }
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
    // The replace handler writes U+FFFD for invalid UTF-8 where dump would otherwise throw.
    s += f.dump(-1, ' ', false, json::error_handler_t::replace);
    first = false;
    return s;
}

// Counts the next file as written at once, unlike file(), so the caller must follow it with an
// object. After open(), a first call gives "" and a later file(f) then begins with a comma.
const char *RunJsonWriter::separator() noexcept
{
    const char *s = first ? "" : ",";
    first = false;
    return s;
}

// For status 0 and version 1 this gives ],"status":0,"version":1} and so closes the array and
// object that open() began.
std::string RunJsonWriter::close(int status) const
{
    return "],\"status\":" + json(status).dump() + ",\"version\":" + json(JSON_VERSION).dump() +
           "}";
}

} // namespace face

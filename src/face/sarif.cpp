#include "sarif.h"
#include "suggest.h"
#include "errorindex.h"
#include "version.h"

#include <algorithm>
#include <cctype>

using namespace quor;

namespace face
{

using nlohmann::json;

std::string fileuri(const std::string &file)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string u = file.starts_with('/') ? "file://" : "";
    for (unsigned char c : file) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            u += static_cast<char>(c);
        } else {
            u += '%';
            u += hex[c >> 4];
            u += hex[c & 15];
        }
    }
    return u;
}

namespace
{

// What a rule is: an error's catalogue message, a warning's kind.
std::string ruletext(const CheckDiagnostic &d)
{
    const char *kind = warningkindtext(d.number);
    return kind != nullptr ? kind : d.message;
}

json region(const TextIndex &index, const SourceRange &range)
{
    LinePos s = index.utf16(range.start), e = index.utf16(range.end);
    long from = index.offset(s), to = index.offset(e);
    return {{"startLine", s.line + 1}, {"startColumn", s.character + 1},
            {"endLine", e.line + 1},   {"endColumn", e.character + 1},
            {"byteOffset", from},      {"byteLength", to - from}};
}

} // namespace

// Each result is kept as its text in the log, not as a document: a log of
// many results is written in one pass over them, none copied or rebuilt.
// The text is what the whole log's dump(1) writes for the result at its
// depth, less its last member, "ruleIndex", which follows every other one
// (the members are in the order of their names) and is known only where the
// log is written, since a worker's rules are numbered again in the log they
// join.
namespace
{

constexpr int RESULT_DEPTH = 4; // the log, runs, a run, its results

// j as dump(1) writes it at depth levels below the top.
std::string indented(const json &j, int depth)
{
    std::string d = j.dump(1);
    std::string pad(static_cast<size_t>(depth), ' ');
    std::string r;
    r.reserve(d.size() + d.size() / 8);
    // a line end is always one of the dump's own: strings escape theirs
    for (char c : d) {
        r += c;
        if (c == '\n')
            r += pad;
    }
    return r;
}

} // namespace

void SarifLog::add(const std::string &file, std::string_view text, const CheckResult &r)
{
    // All of the file's results or none: memory that runs out on the way
    // takes back what was added.
    size_t nresults = results.size(), nrules = rules.size();
    try {
        TextIndex index(text);
        json artifact = file == "-" ? json{{"description", {{"text", "<stdin>"}}}}
                                    : json{{"uri", fileuri(file)}};
        for (const CheckDiagnostic &d : r.diagnostics)
            addresult(index, artifact, d, "error");
        for (const CheckDiagnostic &d : r.warnings)
            addresult(index, artifact, d, "warning");
    } catch (...) {
        results.erase(results.begin() + static_cast<long>(std::min(nresults, results.size())),
                      results.end());
        json::array_t &us = rules.get_ref<json::array_t &>();
        us.erase(us.begin() + static_cast<long>(std::min(nrules, us.size())), us.end());
        std::erase_if(ruleindex, [&](const auto &e) { return e.second >= static_cast<int>(nrules); });
        throw;
    }
}

void SarifLog::addrule(int number, json &&rule)
{
    if (ruleindex.try_emplace(number, static_cast<int>(rules.size())).second)
        rules.push_back(std::move(rule));
}

void SarifLog::addresult(const TextIndex &index, const json &artifact, const CheckDiagnostic &d,
                         const char *level)
{
    std::string id = std::to_string(d.number);
    if (!ruleindex.contains(d.number)) {
        json rule = {{"id", id}, {"shortDescription", {{"text", utf8(ruletext(d))}}}};
        if (const ErrorEntry *e = errorentry(d.number)) {
            rule["helpUri"] = errorurl(d.number);
            rule["help"] = {{"text", errorpage(*e)}};
        }
        addrule(d.number, std::move(rule));
    }
    json loc = {
        {"physicalLocation", {{"artifactLocation", artifact}, {"region", region(index, d.range)}}}};
    json result = {{"ruleId", id},
                   {"level", level},
                   {"message", {{"text", utf8(d.message)}}},
                   {"locations", json::array({loc})}};
    json related = json::array();
    for (const std::string &m : d.related) {
        json l = loc;
        l["id"] = related.size();
        l["message"] = {{"text", utf8(m)}};
        related.push_back(std::move(l));
    }
    // the other places it concerns: an earlier declaration, what it cites
    for (const CheckLocation &c : d.locations) {
        json l = {{"id", related.size()},
                  {"physicalLocation",
                   {{"artifactLocation", artifact}, {"region", region(index, c.range)}}},
                  {"message", {{"text", utf8(c.message)}}}};
        related.push_back(std::move(l));
    }
    if (!related.empty())
        result["relatedLocations"] = std::move(related);
    if (!d.suggestions.empty())
        result["fixes"] = sariffixes(index, artifact, d);
    if (!d.notes.empty()) {
        json notes = json::array();
        for (const std::string &n : d.notes)
            notes.push_back(utf8(n));
        result["properties"] = {{"notes", std::move(notes)}};
    }
    std::string t = indented(result, RESULT_DEPTH);
    // less its closing line, "\n" and the padding before '}'
    t.resize(t.size() - 2 - RESULT_DEPTH);
    results.push_back({d.number, std::move(t)});
}

void SarifLog::fault(const std::string &message)
{
    notifications.push_back({{"level", "error"}, {"message", {{"text", utf8(message)}}}});
}

std::string SarifLog::log(int status, bool successful) const
{
    json invocation = {{"executionSuccessful", successful}, {"exitCode", status}};
    if (!notifications.empty())
        invocation["toolExecutionNotifications"] = notifications;
    auto str = [](const char *s) { return json(s).dump(); };
    std::string t;
    size_t size = 1024;
    for (const Result &r : results)
        size += r.text.size() + 32;
    t.reserve(size);
    t += "{\n \"$schema\": ";
    t += str("https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/"
             "schemas/sarif-schema-2.1.0.json");
    t += ",\n \"runs\": [\n  {\n   \"columnKind\": \"utf16CodeUnits\",\n   \"invocations\": ";
    t += indented(json::array({invocation}), 3);
    t += ",\n   \"results\": ";
    if (results.empty()) {
        t += "[]";
    } else {
        t += "[\n";
        for (const Result &r : results) {
            if (&r != &results.front())
                t += ",\n";
            t += "    ";
            t += r.text;
            t += ",\n     \"ruleIndex\": ";
            t += std::to_string(ruleindex.at(r.rule));
            t += "\n    }";
        }
        t += "\n   ]";
    }
    t += ",\n   \"tool\": {\n    \"driver\": {\n     \"name\": \"quorliand\",\n     \"rules\": ";
    t += indented(rules, 5);
    t += ",\n     \"version\": ";
    t += str(QUOR_VERSION);
    t += "\n    }\n   }\n  }\n ],\n \"version\": \"2.1.0\"\n}\n";
    return t;
}

json SarifLog::part() const
{
    json rs = json::array();
    for (const Result &r : results)
        rs.push_back({r.rule, r.text});
    return {{"rules", rules}, {"results", std::move(rs)}, {"notifications", notifications}};
}

void SarifLog::merge(json &&part)
{
    std::map<std::string, json *> named; // the part's rules by their id
    for (json &rule : part["rules"])
        named.emplace(rule["id"].get<std::string>(), &rule);
    for (json &result : part["results"]) {
        int number = result[0].get<int>();
        if (!ruleindex.contains(number))
            addrule(number, std::move(*named.at(std::to_string(number))));
        results.push_back({number, std::move(result[1].get_ref<std::string &>())});
    }
    for (json &n : part["notifications"])
        notifications.push_back(std::move(n));
}

} // namespace face

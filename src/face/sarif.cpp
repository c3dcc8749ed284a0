#include "sarif.h"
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
        json::array_t &rs = results.get_ref<json::array_t &>();
        rs.erase(rs.begin() + static_cast<long>(nresults), rs.end());
        json::array_t &us = rules.get_ref<json::array_t &>();
        us.erase(us.begin() + static_cast<long>(std::min(nrules, us.size())), us.end());
        std::erase_if(ruleindex, [&](const auto &e) { return e.second >= static_cast<int>(nrules); });
        throw;
    }
}

void SarifLog::addresult(const TextIndex &index, const json &artifact, const CheckDiagnostic &d,
                         const char *level)
{
    std::string id = std::to_string(d.number);
    auto [rule, added] = ruleindex.try_emplace(d.number, static_cast<int>(rules.size()));
    if (added) {
        json rule = {{"id", id}, {"shortDescription", {{"text", utf8(ruletext(d))}}}};
        if (const ErrorEntry *e = errorentry(d.number)) {
            rule["helpUri"] = errorurl(d.number);
            rule["help"] = {{"text", errorpage(*e)}};
        }
        rules.push_back(rule);
    }
    json loc = {
        {"physicalLocation", {{"artifactLocation", artifact}, {"region", region(index, d.range)}}}};
    json result = {{"ruleId", id},
                   {"ruleIndex", rule->second},
                   {"level", level},
                   {"message", {{"text", utf8(d.message)}}},
                   {"locations", json::array({loc})}};
    json related = json::array();
    for (const std::string &m : d.related) {
        json l = loc;
        l["id"] = related.size();
        l["message"] = {{"text", utf8(m)}};
        related.push_back(l);
    }
    // the other places it concerns: an earlier declaration, what it cites
    for (const CheckLocation &c : d.locations) {
        json l = {{"id", related.size()},
                  {"physicalLocation",
                   {{"artifactLocation", artifact}, {"region", region(index, c.range)}}},
                  {"message", {{"text", utf8(c.message)}}}};
        related.push_back(l);
    }
    if (!related.empty())
        result["relatedLocations"] = related;
    if (!d.notes.empty()) {
        json notes = json::array();
        for (const std::string &n : d.notes)
            notes.push_back(utf8(n));
        result["properties"] = {{"notes", notes}};
    }
    results.push_back(result);
}

void SarifLog::fault(const std::string &message)
{
    notifications.push_back({{"level", "error"}, {"message", {{"text", utf8(message)}}}});
}

json SarifLog::log(int status, bool successful) const
{
    json invocation = {{"executionSuccessful", successful}, {"exitCode", status}};
    if (!notifications.empty())
        invocation["toolExecutionNotifications"] = notifications;
    json run = {{"tool",
                 {{"driver",
                   {{"name", "quorliand"},
                    {"version", QUOR_VERSION},
                    {"rules", rules.empty() ? json::array() : rules}}}}},
                {"columnKind", "utf16CodeUnits"},
                {"invocations", json::array({invocation})},
                {"results", results.empty() ? json::array() : results}};
    return {{"$schema", "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/"
                        "schemas/sarif-schema-2.1.0.json"},
            {"version", "2.1.0"},
            {"runs", json::array({run})}};
}

json SarifLog::part() const
{
    return {{"rules", rules}, {"results", results}, {"notifications", notifications}};
}

void SarifLog::merge(json &&part)
{
    for (json &result : part["results"]) {
        int id = std::stoi(result["ruleId"].get<std::string>());
        auto [rule, added] = ruleindex.try_emplace(id, static_cast<int>(rules.size()));
        if (added)
            rules.push_back(std::move(part["rules"][result["ruleIndex"].get<size_t>()]));
        result["ruleIndex"] = rule->second;
        results.push_back(std::move(result));
    }
    for (json &n : part["notifications"])
        notifications.push_back(std::move(n));
}

} // namespace face

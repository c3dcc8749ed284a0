/*
 * Puts what the reference search found into three forms: JSON, plain sentences and SARIF fixes.
 * suggestionmessage words a suggestion for both the notes and the fix descriptions, so a change to
 * it shows in both. Nothing is kept between calls.
 */
#include "suggest.h"

#include "resultjson.h"

using namespace quor;

namespace face
{

using nlohmann::json;

json suggestionjson(const TextIndex &index, const CheckSuggestion &s)
{
    json cite = json::array();
    for (const std::string &c : s.cite)
        cite.push_back(utf8(c));
    return {{"cite", std::move(cite)},
            {"edit",
             {{"start", positionjson(index, s.edit.start)},
              {"end", positionjson(index, s.edit.end)},
              {"text", utf8(s.text)}}}};
}

namespace
{

std::string joined(const std::vector<std::string> &v)
{
    std::string s;
    // The test for k == 0 comes first, so a single label gets no separator; A, B and C give "A, B
    // and C".
    for (size_t k = 0; k < v.size(); k++)
        s += (k == 0 ? "" : k + 1 == v.size() ? " and " : ", ") + v[k];
    return s;
}

} // namespace

std::string suggestionmessage(const CheckSuggestion &s)
{
    if (s.cite.empty())
        return "drop its references to have it accepted";
    std::string m = "cite ";
    for (size_t k = 0; k < s.cite.size(); k++)
        m += (k > 0 ? ", " : "") + s.cite[k];
    return m + " to have it accepted";
}

std::vector<std::string> suggestionnotes(const CheckDiagnostic &d)
{
    // A suggestion wins even if the budget ran out; the exhausted flag matters only when there is
    // none.
    if (!d.suggestions.empty())
        return {suggestionmessage(d.suggestions.front())};
    if (d.suggestexhausted)
        return {"no references in scope that make it accepted were found before the search's "
                "budget ran out"};
    return {"no references in scope that make it accepted were found"};
}

std::string unneededmessage(const CheckUnneeded &u)
{
    return joined(u.labels) + (u.labels.size() == 1 ? " is" : " are") + " not needed";
}

json sariffixes(const TextIndex &index, const json &artifact, const CheckDiagnostic &d)
{
    json fixes = json::array();
    for (const CheckSuggestion &s : d.suggestions) {
        LinePos a = index.utf16(s.edit.start), b = index.utf16(s.edit.end);
        long from = index.offset(a), to = index.offset(b);
        json region = {{"startLine", a.line + 1}, {"startColumn", a.character + 1},
                       {"endLine", b.line + 1},   {"endColumn", b.character + 1},
                       {"byteOffset", from},      {"byteLength", to - from}};
        json replacement = {{"deletedRegion", region},
                            {"insertedContent", {{"text", utf8(s.text)}}}};
        // json::array is spelled out because braces around a single json value may copy that value
        // instead of making an array of one.
        fixes.push_back(
            {{"description", {{"text", utf8(suggestionmessage(s))}}},
             {"artifactChanges",
              json::array({{{"artifactLocation", artifact},
                            {"replacements", json::array({replacement})}}})}});
    }
    return fixes;
}

} // namespace face

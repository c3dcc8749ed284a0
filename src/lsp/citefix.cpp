/*
 * Checks the text once with the reference search on and turns the suggestions of the errors 99 on
 * the asked lines into fixes, in the order the check gives them. The search polls the caller's
 * stop function through stopped, and a search cut short yields no list at all, not a partial one.
 */
#include "citefix.h"

namespace lsp
{

using namespace quor;

namespace
{

// data must point to the std::function that citefixes was given, as set in suggeststopdata.
bool stopped(void *data)
{
    const auto *stop = static_cast<const std::function<bool()> *>(data);
    return (*stop)();
}

} // namespace

std::optional<std::vector<CiteFix>> citefixes(std::string_view text, long from, long to,
                                              const std::function<bool()> &stop)
{
    CheckOptions o;
    o.explain = false;
    o.index = false;
    o.tolerant = true; // as the server checks every text
    o.suggest = CHECK_SUGGEST_FAILED;
    o.suggeststop = stopped;
    // The cast serves only to fit the option's pointer type: stopped restores the const before
    // calling.
    o.suggeststopdata = const_cast<std::function<bool()> *>(&stop);
    CheckResult r = checktext(text, o);
    if (r.suggeststopped)
        return std::nullopt;
    // the lines of the range: a cursor anywhere on a statement's lines
    // reaches its error
    while (from > 0 && from <= static_cast<long>(text.size()) && text[from - 1] != '\n')
        from--;
    while (to >= 0 && to < static_cast<long>(text.size()) && text[to] != '\n')
        to++;
    std::vector<CiteFix> fixes;
    for (const CheckDiagnostic &d : r.diagnostics) {
        if (d.number != 99 || d.range.end < from || d.range.start > to)
            continue;
        for (size_t k = 0; k < d.suggestions.size(); k++)
            fixes.push_back({d, d.suggestions[k], k == 0});
    }
    return fixes;
}

std::string citetitle(const CheckSuggestion &s)
{
    if (s.cite.empty())
        return "drop the references";
    std::string t = "cite ";
    for (size_t k = 0; k < s.cite.size(); k++)
        t += (k > 0 ? ", " : "") + s.cite[k];
    return t;
}

} // namespace lsp

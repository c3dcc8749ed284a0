#include "justification.h"

#include <algorithm>
#include <cctype>

using namespace quor;

namespace face
{

namespace
{

bool wordchar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '\'';
}

// The same from the text itself, for a place past the tokens of a check that
// a fatal error stopped before it: a comment (from "==" to its line's end)
// reads as blanks.
bool fromtext(std::string_view t, long off)
{
    // whether byte p is before its line's comment, if it has one
    auto visible = [&](long p) {
        long ls = p;
        while (ls > 0 && t[ls - 1] != '\n')
            ls--;
        long le = p;
        while (le < static_cast<long>(t.size()) && t[le] != '\n')
            le++;
        size_t c = t.substr(ls, le - ls).find("==");
        return c == std::string_view::npos || p < ls + static_cast<long>(c);
    };
    auto blanks = [&](long i) {
        while (i > 0 && (!visible(i - 1) || std::isspace(static_cast<unsigned char>(t[i - 1]))))
            i--;
        return i;
    };
    if (!visible(off > 0 ? off - 1 : 0) && off > 0)
        return false; // in a comment
    long i = off;
    while (i > 0 && wordchar(t[i - 1]))
        i--;
    for (int refs = 0; refs <= 1000; refs++) {
        i = blanks(i);
        if (i >= 2 && t.substr(i - 2, 2) == "by" && (i == 2 || !wordchar(t[i - 3])))
            return true;
        if (i == 0 || t[i - 1] != ',')
            return false;
        i = blanks(i - 1);
        long end = i;
        while (i > 0 && wordchar(t[i - 1]))
            i--;
        if (i == end)
            return false;
    }
    return false;
}

} // namespace

bool injustification(const CheckResult &r, std::string_view text, long off)
{
    const std::vector<CheckToken> &ts = r.tokens;
    off = std::clamp<long>(off, 0, static_cast<long>(text.size()));
    if (r.status == CHECK_FATAL && (ts.empty() || ts.back().range.end < off))
        return fromtext(text, off);
    // the last token that starts before the place
    auto after = std::lower_bound(ts.begin(), ts.end(), off,
                                  [](const CheckToken &t, long o) { return t.range.start < o; });
    long k = static_cast<long>(after - ts.begin()) - 1;
    if (k < 0)
        return false;
    auto is = [&](long i, std::string_view word) {
        const SourceRange &s = ts[i].range;
        return text.substr(s.start, s.end - s.start) == word;
    };
    if (off < ts[k].range.end) {
        // inside a token: only a name being written
        if (ts[k].kind != TOKEN_NAME)
            return false;
        k--;
    } else {
        // after it: no comment between it and the place
        long from = std::min<long>(ts[k].range.end, static_cast<long>(text.size()));
        long to = std::min<long>(off, static_cast<long>(text.size()));
        if (text.substr(from, to - from).find("==") != std::string_view::npos)
            return false;
        if (ts[k].kind == TOKEN_NAME && ts[k].range.end == off)
            k--; // the name just written
    }
    // then `by`, or a comma after a name, and so on back to `by`
    while (k >= 0) {
        if (ts[k].kind == TOKEN_KEYWORD && is(k, "by"))
            return true;
        if (!is(k, ",") || k < 1 || ts[k - 1].kind != TOKEN_NAME)
            return false;
        k -= 2;
    }
    return false;
}

} // namespace face

#include "justification.h"

#include <algorithm>

using namespace quor;

namespace face
{

bool injustification(const CheckResult &r, std::string_view text, long off)
{
    const std::vector<CheckToken> &ts = r.tokens;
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

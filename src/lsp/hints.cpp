// The thesis in view: after each step of a proof the thesis that remains,
// as an inlay hint at the step's end.
#include "requests.h"

#include <algorithm>

namespace lsp
{

using namespace quor;

namespace
{

constexpr std::string_view nothing = "nothing is left to prove";

// s cut to at most length characters (UTF-8 sequences kept whole), with
// "..." at the cut.
std::string cut(const std::string &s, size_t length)
{
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); i++) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            continue;
        if (chars == length)
            return s.substr(0, i) + "...";
        chars++;
    }
    return s;
}

// The offset after the blanks and comments from off on.
long skipblank(std::string_view t, long off)
{
    long n = static_cast<long>(t.size());
    for (;;) {
        while (off < n && (t[off] == ' ' || t[off] == '\t' || t[off] == '\r' || t[off] == '\n'))
            off++;
        if (off + 1 < n && t[off] == '=' && t[off + 1] == '=') {
            while (off < n && t[off] != '\n')
                off++;
            continue;
        }
        return off;
    }
}

bool wordat(std::string_view t, long off, std::string_view w)
{
    long n = static_cast<long>(t.size());
    long e = off + static_cast<long>(w.size());
    if (e > n || t.substr(off, w.size()) != w)
        return false;
    char c = e < n ? t[e] : ' ';
    return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
}

} // namespace

json inlayhints(const DocView &d, const SourceRange &within, size_t length)
{
    json list = json::array();
    std::string_view t = d.text;
    for (const CheckThesis &th : d.result.theses) {
        long at = th.range.end;
        if (at < within.start || at > within.end)
            continue;
        // the hint stands after the step's ';' when one follows
        long next = skipblank(t, at);
        if (next < static_cast<long>(t.size()) && t[next] == ';') {
            at = next + 1;
            next = skipblank(t, at);
        }
        // after the last step of a finished proof, nothing
        if (th.thesis == nothing && wordat(t, next, "end"))
            continue;
        // the proof's own opening thesis stands after "proof"
        json pos = d.range({at, at})["start"];
        list.push_back({{"position", pos},
                        {"label", "thesis: " + cut(th.thesis, length)},
                        {"kind", 1},
                        {"paddingLeft", true},
                        {"tooltip", th.thesis}});
    }
    return list;
}

std::vector<int> labelsnear(const CheckResult &r, long off)
{
    std::vector<int> found;
    std::vector<std::string> seen;
    for (size_t i = r.symbols.size(); i-- > 0;) {
        const CheckSymbol &s = r.symbols[i];
        if (s.kind != SYM_LABEL || s.range.end > off || s.scope.start > off || s.scope.end < off)
            continue;
        if (std::find(seen.begin(), seen.end(), s.name) != seen.end())
            continue;
        seen.push_back(s.name);
        found.push_back(static_cast<int>(i));
    }
    std::stable_sort(found.begin(), found.end(), [&](int a, int b) {
        return r.symbols[a].range.start > r.symbols[b].range.start;
    });
    return found;
}

} // namespace lsp

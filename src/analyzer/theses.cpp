// The theses a reader is shown: after each step of a proof, what remains
// to be proved, with the byte range of the step, in the text's notation.
// Kept for the tools; the listing never shows them.
#include "analyzer.h"

#include <utility>

namespace quor {

std::vector<ThesisEntry> theses;
std::vector<ReasoningEntry> reasonings;
std::vector<ThesisEntry> proved;

namespace
{

std::vector<int> openreasonings; // the reasonings open, innermost last

} // namespace

void openreasoning(long from)
{
    openreasonings.push_back(static_cast<int>(reasonings.size()));
    reasonings.push_back({from, -1});
}

void closereasoning(long to)
{
    if (openreasonings.empty())
        return;
    ReasoningEntry &e = reasonings[openreasonings.back()];
    e.to = to < e.from ? e.from : to;
    openreasonings.pop_back();
}

int printthesisof(const SentenceBuffer &buf, char *out, int size)
{
    int from = buf.first < 0 ? 0 : buf.first;
    int to = buf.last >= SNTBUFSIZE ? SNTBUFSIZE - 1 : buf.last;
    if (to < from || (to == from && buf.items[from].kind == CONJSY && buf.items[from].idnbr == 0)) {
        const char *none = "nothing is left to prove";
        int n = 0;
        for (; none[n] != '\0' && n < size - 1; n++)
            out[n] = none[n];
        out[n] = '\0';
        return n;
    }
    return printsnt(buf.items + from, to - from + 1, out, size);
}

namespace {

// What print(out, size) writes, whole: a text cut for room fills the room
// to its last character, one that ends before it is whole (or cut by the
// sentence's own end, which more room does not change).
template <typename Print> std::string grown(Print print)
{
    std::string s(PRINTSIZE, '\0');
    for (;;) {
        int len = print(s.data(), static_cast<int>(s.size()));
        if (len < static_cast<int>(s.size()) - 1) {
            s.resize(static_cast<size_t>(len > 0 ? len : 0));
            return s;
        }
        s.resize(s.size() * 2);
    }
}

} // namespace

std::string thesistext(const SentenceBuffer &buf)
{
    return grown([&](char *out, int size) { return printthesisof(buf, out, size); });
}

void notethesis(long from, long to)
{
    if (proofcnt < 1 || proofcnt > MAXPROOFS)
        return;
    const ProofEntry &e = pstack[proofcnt];
    if (e.kind != 1 || e.thesisbroken)
        return;
    int in = openreasonings.empty() ? -1 : openreasonings.back();
    theses.push_back({from, to < from ? from : to, thesistext(e.thesis), in});
}

void noteproved(long from, long to)
{
    if (sntcnt < 1 || sntcnt > MAXSNTS)
        return;
    int first = sntarray[sntcnt];
    std::string text =
        grown([&](char *out, int size) { return printsnt(bsnt + first, nextfree - first, out, size); });
    proved.push_back({from, to < from ? from : to, std::move(text), -1});
}

void resettheses()
{
    theses.clear();
    proved.clear();
    reasonings.clear();
    openreasonings.clear();
}

void releasetheses()
{
    std::vector<ThesisEntry>().swap(theses);
    std::vector<ThesisEntry>().swap(proved);
    std::vector<ReasoningEntry>().swap(reasonings);
    std::vector<int>().swap(openreasonings);
}

} // namespace quor

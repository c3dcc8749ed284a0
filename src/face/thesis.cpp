#include "thesis.h"

#include <algorithm>

using namespace quor;

namespace face
{

namespace
{

// What changes the thesis from a place on: a reasoning is entered (the
// place after its first byte) or left (its end), or one of its steps ends.
struct Event {
    long at;
    int order; // leave 0, enter 1, step 2: in this order at one place
    int what;  // the reasoning, or the thesis of a step
};

} // namespace

std::vector<ThesisSpan> thesisspans(const CheckResult &r)
{
    const int nr = static_cast<int>(r.reasonings.size());
    std::vector<Event> events;
    events.reserve(2 * r.reasonings.size() + r.theses.size());
    for (int k = 0; k < nr; k++) {
        const SourceRange &s = r.reasonings[k];
        if (s.end <= s.start + 1)
            continue; // no place inside it
        events.push_back({s.start + 1, 1, k});
        events.push_back({s.end, 0, k});
    }
    for (int t = 0; t < static_cast<int>(r.theses.size()); t++)
        if (r.theses[t].reasoning >= 0 && r.theses[t].reasoning < nr)
            events.push_back({r.theses[t].range.end, 2, t});
    // steps ending at one place: the one that starts last wins, then the
    // one recorded last
    std::stable_sort(events.begin(), events.end(), [&](const Event &a, const Event &b) {
        if (a.at != b.at)
            return a.at < b.at;
        if (a.order != b.order)
            return a.order < b.order;
        if (a.order == 2)
            return r.theses[a.what].range.start < r.theses[b.what].range.start;
        return false;
    });
    std::vector<int> current(r.reasonings.size(), -1); // each reasoning's thesis so far
    std::vector<int> open;                             // the reasonings entered, innermost last
    std::vector<ThesisSpan> spans;
    int shown = -1; // the thesis from the last place on
    long since = 0;
    for (size_t i = 0; i < events.size();) {
        long at = events[i].at;
        for (; i < events.size() && events[i].at == at; i++) {
            const Event &e = events[i];
            if (e.order == 0) {
                auto k = std::find(open.rbegin(), open.rend(), e.what);
                if (k != open.rend())
                    open.erase(std::next(k).base());
            } else if (e.order == 1) {
                open.push_back(e.what);
            } else {
                current[r.theses[e.what].reasoning] = e.what;
            }
        }
        int now = open.empty() ? -1 : current[open.back()];
        if (now != shown) {
            if (shown >= 0 && at > since)
                spans.push_back({since, at, shown});
            shown = now;
            since = at;
        }
    }
    return spans;
}

const CheckThesis *thesisat(const CheckResult &r, long off)
{
    std::vector<ThesisSpan> spans = thesisspans(r);
    auto s = std::upper_bound(spans.begin(), spans.end(), off,
                              [](long o, const ThesisSpan &t) { return o < t.end; });
    if (s == spans.end() || off < s->start)
        return nullptr;
    return &r.theses[s->thesis];
}

} // namespace face

// The thesis that remains at a place in a text, as every face shows it (the
// language server's hover, the page's thesis at the cursor): worked out
// once, here, from the core's records, the theses of the steps and the
// reasonings they belong to.
//
// At byte offset `off` (the place before the byte there), the innermost
// reasoning holding it is the one whose first byte is before it and whose
// end is after it.  When that is a proof, the thesis there is the one left
// after the last of that proof's own steps ending at or before off (the
// proof's first thesis, at its `proof`, before any step); a step's later
// theses and its nested reasonings' do not count.  Outside every reasoning,
// inside a `now` and in a proof whose thesis is not known (an error broke
// it), there is none.
#pragma once

#include <quorliand/check.h>

#include <vector>

namespace face
{

// A stretch of the text with one thesis: [start, end) in byte offsets, and
// the thesis as its index in CheckResult::theses.
struct ThesisSpan {
    long start = 0;
    long end = 0;
    int thesis = -1;
};

// Every stretch that has a thesis, in order, none overlapping.
std::vector<ThesisSpan> thesisspans(const quor::CheckResult &r);

// The thesis at byte offset off, nullptr for none.
const quor::CheckThesis *thesisat(const quor::CheckResult &r, long off);

} // namespace face

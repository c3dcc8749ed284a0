// The newest entry of each identifier in a table that grows one entry at a
// time and shrinks when its count is put back (the variables and the labels
// of a text).  An entry is only a hint: the caller takes it when it is
// visible and still holds the identifier, and walks the table otherwise.
// Every entry written sets the hint of its identifier, and a count put back
// below entries written since makes no hint wrong, so a hint that passes the
// test is the newest visible entry of its identifier.  A count put back
// above entries written since, which scopes that nest never do, forgets
// every hint.
#pragma once

#include "../scanner/scanner.h"

namespace quor {

struct NewestIndex {
    int entry[NIDENTS]; // 0: no hint

    // The hint of identifier idnbr, nullptr for a number outside the table.
    int *of(int idnbr)
    {
        return idnbr >= 256 && idnbr < 256 + NIDENTS ? &entry[idnbr - 256] : nullptr;
    }
    void set(int idnbr, int j)
    {
        if (int *h = of(idnbr))
            *h = j;
    }
    // The count of visible entries goes from count to n.
    void restore(int count, int n)
    {
        if (n > count)
            for (int &h : entry)
                h = 0;
    }
};

} // namespace quor

// The state of a fresh text for tests that drive the analyzer directly:
// a new working list and variable table, no errors recorded, no reasoning
// or quantifier open, no previous sentence.
#pragma once

#include "analyzer/analyzer.h"
#include "driver/driver.h"

inline void freshtext()
{
    reseterrors();
    init_environ();
    proofcnt = 0;
    forcnt = 0;
    prevsnt = 0;
}

// The state of a fresh text for tests that drive the analyzer directly:
// a new working list and variable table, no errors recorded, no reasoning
// or quantifier open, no previous sentence.
#pragma once

#include "analyzer/analyzer.h"
#include "driver/driver.h"
#include "parser/parser.h"

using namespace quor;

inline void freshtext()
{
    reseterrors();
    begintext();
    proofcnt = 0;
    forcnt = 0;
    prevsnt = 0;
}

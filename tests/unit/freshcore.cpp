// Every test starts from the tables of a fresh process, whatever the tests
// before it in the same process left behind: the core's resets run before
// each one, as the entry point runs them before each check.
#include "analyzer/analyzer.h"
#include "checker/checker.h"
#include "driver/driver.h"
#include "parser/parser.h"
#include "scanner/scanner.h"

#include <gtest/gtest.h>

using namespace quor;

namespace
{

struct FreshCore : ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        reseterrors();
        resetscanner();
        intext = nullptr;
        inlen = 0;
        resetparser();
        resetanalyzer();
        resetchecker();
        listing.clear();
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshCore);
    return true;
}();

} // namespace

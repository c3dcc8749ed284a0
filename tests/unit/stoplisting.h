// Fatal paths in tests: a fatal stop unwinds to the entry point, which then
// writes the listing; here the test stands in for the entry point.
#pragma once

#include "driver/errors.h"
#include "driver/driver.h"
#include "scanner/scanner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace quor;

// Runs f, which must end with a fatal stop, and returns the listing that the
// entry point writes then.
template <class F>
std::string stoplisting(F f)
{
    bool stopped = false;
    try {
        f();
    } catch (const FatalStop &) {
        stopped = true;
    }
    EXPECT_TRUE(stopped) << "no fatal stop";
    listing.clear();
    werrs();
    std::string out = std::move(listing);
    listing.clear();
    return out;
}

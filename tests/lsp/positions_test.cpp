// The two position encodings the server speaks, both ways: UTF-16 units and
// bytes, with tabs and characters of two and four bytes.
#include "face/textpos.h"

#include <gtest/gtest.h>

TEST(Positions, BothEncodingsBothWays)
{
    // "a\tb", an e with acute accent (2 bytes), x, a grinning face (4 bytes,
    // two UTF-16 units), y; then a second line.
    const std::string t = "a\tb\xC3\xA9x\xF0\x9F\x98\x80y\nz";
    face::TextIndex ix(t);
    struct Case {
        long offset;
        face::LinePos bytes, utf16;
    };
    const Case cases[] = {
        {0, {0, 0}, {0, 0}},   {2, {0, 2}, {0, 2}},   {5, {0, 5}, {0, 4}},  {6, {0, 6}, {0, 5}},
        {10, {0, 10}, {0, 7}}, {11, {0, 11}, {0, 8}}, {12, {1, 0}, {1, 0}}, {13, {1, 1}, {1, 1}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ix.bytes(c.offset).character, c.bytes.character) << c.offset;
        EXPECT_EQ(ix.utf16(c.offset).character, c.utf16.character) << c.offset;
        EXPECT_EQ(ix.byteoffset(c.bytes), c.offset) << c.offset;
        EXPECT_EQ(ix.offset(c.utf16), c.offset) << c.offset;
    }
    // Out of range: the end of the line, the end of the text; inside a
    // character: after it.
    EXPECT_EQ(ix.byteoffset({0, 99}), 11);
    EXPECT_EQ(ix.byteoffset({5, 0}), 13);
    EXPECT_EQ(ix.byteoffset({-1, 0}), 0);
    EXPECT_EQ(ix.byteoffset({0, 4}), 5);
    EXPECT_EQ(ix.offset({0, 6}), 10);
}

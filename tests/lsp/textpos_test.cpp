#include "lsp/textpos.h"

#include <gtest/gtest.h>

using lsp::Encoding;
using lsp::LineIndex;
using lsp::Position;

namespace
{

struct Case {
    long offset;
    Position utf8, utf16, utf32;
};

} // namespace

// "a\tb" then an e with acute accent (2 bytes), a grinning face (4 bytes,
// two UTF-16 units), then CR LF, CR and LF line breaks.
TEST(TextPos, OffsetsAndPositionsAgree)
{
    const std::string t = "a\tb\xC3\xA9x\xF0\x9F\x98\x80y\r\nz\rw\n";
    LineIndex ix(t);
    EXPECT_EQ(ix.lines(), 4);
    const Case cases[] = {
        {0, {0, 0}, {0, 0}, {0, 0}},   {2, {0, 2}, {0, 2}, {0, 2}},  {3, {0, 3}, {0, 3}, {0, 3}},
        {5, {0, 5}, {0, 4}, {0, 4}},   {6, {0, 6}, {0, 5}, {0, 5}},  {10, {0, 10}, {0, 7}, {0, 6}},
        {11, {0, 11}, {0, 8}, {0, 7}}, {13, {1, 0}, {1, 0}, {1, 0}}, {15, {2, 0}, {2, 0}, {2, 0}},
        {17, {3, 0}, {3, 0}, {3, 0}},
    };
    for (const Case &c : cases) {
        for (auto [enc, want] : {std::pair{Encoding::utf8, c.utf8},
                                 {Encoding::utf16, c.utf16},
                                 {Encoding::utf32, c.utf32}}) {
            Position p = ix.position(c.offset, enc);
            EXPECT_EQ(p.line, want.line) << c.offset;
            EXPECT_EQ(p.character, want.character) << c.offset;
            EXPECT_EQ(ix.offset(want, enc), c.offset) << c.offset;
        }
    }
}

TEST(TextPos, OutOfRangeIsClamped)
{
    const std::string t = "ab\r\ncd";
    LineIndex ix(t);
    EXPECT_EQ(ix.offset({0, 99}, Encoding::utf16), 2); // the end of line 0, before CR LF
    EXPECT_EQ(ix.offset({7, 0}, Encoding::utf16), 6);  // past the last line: the end
    EXPECT_EQ(ix.offset({-1, 0}, Encoding::utf16), 0);
    EXPECT_EQ(ix.position(3, Encoding::utf16).character, 2); // inside the line break
    EXPECT_EQ(ix.position(99, Encoding::utf16).line, 1);
    EXPECT_EQ(ix.position(-5, Encoding::utf16).line, 0);
    // Inside the two units of one character: after the character.
    const std::string face = "\xF0\x9F\x98\x80!";
    EXPECT_EQ(LineIndex(face).offset({0, 1}, Encoding::utf16), 4);
}

TEST(TextPos, InvalidUtf8)
{
    const std::string bad = "a\xFF"
                            "b\xC3"; // a stray byte, then a truncated sequence
    EXPECT_EQ(lsp::validutf8(bad), "a\xEF\xBF\xBD"
                                   "b\xEF\xBF\xBD");
    // Overlong forms and surrogates are not UTF-8 either.
    for (const char *s : {"\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
        EXPECT_EQ(lsp::utf8len(s, 0), 0) << s;
    EXPECT_EQ(lsp::validutf8("\xE2\x82\xAC"), "\xE2\x82\xAC");
    // Each stray byte counts as one character.
    EXPECT_EQ(LineIndex(bad).position(4, Encoding::utf16).character, 4);
}

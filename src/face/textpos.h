// Positions in a text for tools: a byte offset as a line and a column in
// the unit a tool reads.  Lines end at '\n' only, as the listing counts
// them; a '\r' before it is an ordinary character of its line.
//
// The text is read as UTF-8.  A byte that does not start a well-formed
// sequence (a stray continuation byte, a truncated, overlong or surrogate
// sequence, a code point past U+10FFFF) counts as one character on its own,
// U+FFFD, one UTF-16 unit wide.  An offset inside a character stands at
// that character's start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace face
{

struct LinePos {
    long line = 0;      // 0-based
    long character = 0; // 0-based, in the unit asked for
};

// The length in bytes of the character at the start of s (1 for a bad
// byte), and its UTF-16 width in *units (1 or 2).  s must not be empty.
int charlength(std::string_view s, int *units = nullptr);

bool validutf8(std::string_view s);

// s with every bad byte replaced by U+FFFD: valid UTF-8, the same as s when
// s is valid.
std::string utf8(std::string_view s);

std::string base64(std::string_view bytes);

// Where the lines of one text start, found once; the text must outlive the
// index.  It keeps the line number at every BLOCK bytes of the text, not
// each line's start, so that a text of many short lines costs it next to
// nothing: a line is found by counting the line ends in one block.
class TextIndex
{
  public:
    static constexpr long BLOCK = 4096;

    explicit TextIndex(std::string_view text);

    long lines() const { return count; }
    // Offsets out of the text are taken to its nearest end.
    LinePos utf16(long offset) const; // columns in UTF-16 code units (LSP)
    LinePos bytes(long offset) const; // columns in bytes
    // columns as a terminal shows them: one per character, a tab to the
    // next multiple of 8 (0-based: a tab at column 0 moves to 8)
    LinePos display(long offset) const;
    // The byte offset of a line and UTF-16 column; a column past its line's
    // end is that end, a line past the last is the text's end.
    long offset(LinePos p) const;
    // The same for a column in bytes; a column inside a character stands
    // after it.
    long byteoffset(LinePos p) const;

  private:
    long lineof(long offset) const;
    long start(long line) const; // the offset of a line's first byte
    void bounds(long line, long &start, long &end) const;
    std::string_view text;
    std::vector<long> marks; // the line of each BLOCK-th byte (0-based)
    long count = 1;          // lines in the text
};

} // namespace face

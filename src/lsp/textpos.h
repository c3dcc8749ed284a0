// Positions in a text as editors count them: lines split at "\n", "\r\n"
// and "\r", and the column in UTF-8 bytes, UTF-16 code units or code
// points.  The server keeps the document as UTF-8 bytes and converts at its
// edges.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lsp
{

enum class Encoding { utf8, utf16, utf32 };

struct Position {
    long line = 0;      // 0-based
    long character = 0; // 0-based, in units of the encoding
};

// The starts of the lines of one text, and conversions between byte
// offsets and positions.  Holds a view of the text: rebuild after a change.
class LineIndex
{
  public:
    explicit LineIndex(std::string_view text);
    // An offset inside a line break, or past the end, is taken to the
    // nearest valid place: the line's end, or the text's end.
    Position position(long offset, Encoding enc) const;
    // A position past the end of its line means the line's end, and a line
    // past the last one the text's end (as the protocol says); a position
    // inside a character means the end of that character.
    long offset(Position p, Encoding enc) const;
    long lines() const { return static_cast<long>(starts.size()); }

  private:
    long lineend(long line) const; // the offset of the line's break
    std::string_view text;
    std::vector<long> starts;
};

// The length in bytes of the UTF-8 sequence starting at s[i], or 0 when
// none starts there (a stray or truncated byte, an overlong or surrogate
// form).
int utf8len(std::string_view s, size_t i);
// s with every byte that starts no UTF-8 sequence replaced by U+FFFD.
std::string validutf8(std::string_view s);

} // namespace lsp

/*
 * Converts between byte offsets in a text and positions of line and character, counted in bytes,
 * UTF-16 units or whole characters. The LineIndex constructor records where each line starts;
 * position finds the line by binary search and offset looks it up directly, and both then walk
 * along it sequence by sequence. A malformed byte, for which utf8len gives 0, counts as one
 * character.
 */
#include "textpos.h"

#include <algorithm>
#include <string>

namespace lsp
{

int utf8len(std::string_view s, size_t i)
{
    auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = at(i);
    if (c < 0x80)
        return 1;
    int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (n == 0 || c > 0xF4 || i + n > s.size())
        return 0;
    for (int k = 1; k < n; k++)
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
    unsigned char d = at(i + 1);
    // The second byte alone reveals overlong forms after E0 and F0, surrogates after ED and values
    // above U+10FFFF after F4.
    if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0) || (c == 0xF0 && d < 0x90) ||
        (c == 0xF4 && d >= 0x90))
        return 0;
    return n;
}

std::string validutf8(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        int n = utf8len(s, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            i++;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

LineIndex::LineIndex(std::string_view t) : text(t)
{
    starts.push_back(0);
    for (size_t i = 0; i < t.size(); i++) {
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
            i++;
        if (t[i] == '\n' || t[i] == '\r')
            starts.push_back(static_cast<long>(i + 1));
    }
}

long LineIndex::lineend(long line) const
{
    long end = line + 1 < lines() ? starts[line + 1] : static_cast<long>(text.size());
    if (end > starts[line] && text[end - 1] == '\n')
        end--;
    if (end > starts[line] && text[end - 1] == '\r')
        end--;
    return end;
}

// The units one character of the encoding takes, for the sequence of n
// bytes (n = 0: a stray byte, taken as one character).
static long units(int n, Encoding enc)
{
    if (enc == Encoding::utf8)
        return n == 0 ? 1 : n;
    if (enc == Encoding::utf16)
        return n == 4 ? 2 : 1;
    return 1;
}

Position LineIndex::position(long offset, Encoding enc) const
{
    offset = std::clamp(offset, 0L, static_cast<long>(text.size()));
    long line = std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
    long end = std::min(offset, lineend(line));
    long ch = 0;
    for (long i = starts[line]; i < end;) {
        int n = utf8len(text, i);
        ch += units(n, enc);
        i += n == 0 ? 1 : n;
    }
    return {line, ch};
}

long LineIndex::offset(Position p, Encoding enc) const
{
    if (p.line < 0)
        return 0;
    if (p.line >= lines())
        return static_cast<long>(text.size());
    long i = starts[p.line];
    long end = lineend(p.line);
    long ch = 0;
    // A position inside a surrogate pair moves on to the end of that character, and one past the
    // line stops at its end.
    while (i < end && ch < p.character) {
        int n = utf8len(text, i);
        ch += units(n, enc);
        i += n == 0 ? 1 : n;
    }
    return std::min(i, end);
}

} // namespace lsp

/*
 * Converts between byte offsets of a UTF-8 text and lines and columns, and checks, repairs and
 * encodes byte strings. charlength alone decides where a character ends; validation, repair and
 * the column walks step by its result, so they agree on bad bytes. TextIndex records the line
 * number at each block start once; a query picks a block from marks, counts '\n' from there, then
 * walks characters from the line's start. The queries by offset clamp it first, because lineof
 * indexes marks with it unchecked.
 */
#include "textpos.h"

#include <quorliand/columns.h>

#include <algorithm>

namespace face
{

namespace
{

unsigned char at(std::string_view s, size_t i)
{
    return static_cast<unsigned char>(s[i]);
}

// False past the end of s, so charlength finds a truncated sequence without reading beyond it.
bool continuation(std::string_view s, size_t i)
{
    return i < s.size() && (at(s, i) & 0xC0) == 0x80;
}

} // namespace

int charlength(std::string_view s, int *units)
{
    if (units != nullptr)
        *units = 1;
    unsigned char c = at(s, 0);
    if (c < 0x80)
        return 1;
    int n;
    unsigned long cp;
    // C0 and C1 could begin only overlong forms, so two-byte leads start at C2 and need no check
    // below. E2 82 AC gives cp 0x2, then 0x82, then 0x20AC, and the length 3.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 1;
    }
    for (int i = 1; i < n; i++) {
        if (!continuation(s, i))
            return 1;
        cp = cp << 6 | (at(s, i) & 0x3F);
    }
    // overlong forms, surrogates and code points past U+10FFFF
    if ((n == 3 && cp < 0x800) || (cp >= 0xD800 && cp <= 0xDFFF) ||
        (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 1;
    if (units != nullptr && n == 4)
        *units = 2;
    return n;
}

namespace
{

// A byte from 0x80 up is no character by itself, so length 1 there means charlength refused the
// sequence.
bool bad(std::string_view s, size_t i)
{
    return at(s, i) >= 0x80 && charlength(s.substr(i)) == 1;
}

} // namespace

bool validutf8(std::string_view s)
{
    for (size_t i = 0; i < s.size(); i += charlength(s.substr(i)))
        if (bad(s, i))
            return false;
    return true;
}

// Bad bytes are replaced one at a time: a lone E2 82 becomes two U+FFFD. Each takes three bytes,
// so r can outgrow its reserve.
std::string utf8(std::string_view s)
{
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        int n = charlength(s.substr(i));
        if (bad(s, i))
            r += "\xEF\xBF\xBD";
        else
            r.append(s.substr(i, n));
        i += n;
    }
    return r;
}

std::string base64(std::string_view bytes)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    r.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t n = std::min<size_t>(3, bytes.size() - i);
        // Three bytes fill 24 bits, cut into four digits. "Ma" gives v = 0x4D6100, the digits 19,
        // 22 and 4, and one '=': TWE=.
        unsigned long v = at(bytes, i) << 16;
        if (n > 1)
            v |= at(bytes, i + 1) << 8;
        if (n > 2)
            v |= at(bytes, i + 2);
        r += digits[v >> 18 & 63];
        r += digits[v >> 12 & 63];
        r += n > 1 ? digits[v >> 6 & 63] : '=';
        r += n > 2 ? digits[v & 63] : '=';
    }
    return r;
}

namespace
{

// The line ends in text[from, to).
long newlines(std::string_view text, long from, long to)
{
    return static_cast<long>(std::count(text.begin() + from, text.begin() + to, '\n'));
}

} // namespace

TextIndex::TextIndex(std::string_view t) : text(t)
{
    long size = static_cast<long>(text.size());
    marks.reserve(static_cast<size_t>(size / BLOCK + 1));
    long line = 0;
    // marks[k] is the count of '\n' before byte k * BLOCK. The bound includes size, so a text of
    // exactly 4096 bytes gets a second mark, which lineof(4096) reads.
    for (long at = 0; at <= size; at += BLOCK) {
        marks.push_back(line);
        line += newlines(text, at, std::min(at + BLOCK, size));
    }
    count = line + 1;
}

// offset must lie in the text or at its end. A '\n' at offset itself is not counted: it belongs to
// the line it ends.
long TextIndex::lineof(long offset) const
{
    long block = offset / BLOCK;
    return marks[block] + newlines(text, block * BLOCK, offset);
}

long TextIndex::start(long line) const
{
    if (line <= 0)
        return 0;
    // the block that holds the line's end before it: the last whose first
    // byte is on an earlier line
    long block = static_cast<long>(std::lower_bound(marks.begin(), marks.end(), line) -
                                   marks.begin()) -
                 1;
    size_t at = static_cast<size_t>(block * BLOCK);
    for (long seen = marks[block]; seen < line; seen++)
        at = text.find('\n', at) + 1;
    return static_cast<long>(at);
}

namespace
{

long clamp(long offset, std::string_view text)
{
    return std::clamp(offset, 0L, static_cast<long>(text.size()));
}

} // namespace

LinePos TextIndex::utf16(long offset) const
{
    offset = clamp(offset, text);
    long line = lineof(offset);
    long units = 0;
    for (long i = start(line); i < offset;) {
        int u;
        int n = charlength(text.substr(i), &u);
        // An offset of 2 inside a four-byte character at the line's start stops here with column
        // 0; at 4 the column is 2.
        if (i + n > offset)
            break;
        i += n;
        units += u;
    }
    return {line, units};
}

LinePos TextIndex::bytes(long offset) const
{
    offset = clamp(offset, text);
    long line = lineof(offset);
    long from = start(line);
    long i = from;
    while (i < offset) {
        int n = charlength(text.substr(i));
        if (i + n > offset)
            break;
        i += n;
    }
    return {line, i - from};
}

LinePos TextIndex::display(long offset) const
{
    offset = clamp(offset, text);
    long line = lineof(offset);
    long column = 0;
    for (long i = start(line); i < offset;) {
        int n = charlength(text.substr(i));
        if (i + n > offset)
            break;
        column = text[i] == '\t' ? quor::aftertab(column) : column + 1;
        i += n;
    }
    return {line, column};
}

// The first byte of line p.line and the byte after its last character (its
// '\n' or the text's end); an empty stretch at the text's end for a line
// past the last, at its start for one before the first.
void TextIndex::bounds(long line, long &start, long &end) const
{
    long size = static_cast<long>(text.size());
    if (line < 0) {
        start = end = 0;
    } else if (line >= lines()) {
        start = end = size;
    } else {
        start = this->start(line);
        size_t nl = text.find('\n', static_cast<size_t>(start));
        end = nl == std::string_view::npos ? size : static_cast<long>(nl);
    }
}

long TextIndex::offset(LinePos p) const
{
    long i, end;
    bounds(p.line, i, end);
    // A column between the two units of a surrogate pair lands after the character; a negative one
    // gives the line's start.
    for (long units = 0; i < end && units < p.character;) {
        int u;
        i += charlength(text.substr(i), &u);
        units += u;
    }
    return std::min(i, end);
}

long TextIndex::byteoffset(LinePos p) const
{
    long start, end;
    bounds(p.line, start, end);
    long i = start;
    while (i < end && i - start < p.character)
        i += charlength(text.substr(i));
    return std::min(i, end);
}

} // namespace face

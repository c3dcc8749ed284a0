/*
 * Formats diagnostics for a terminal: a heading line, the source line with marks under it, and a
 * count for the run. The functions share no state and return their text rather than write it; line
 * and context take the choice of colour from Look. The index and the text given to context must
 * describe the same bytes, since offsets from the one subscript the other.
 */
#include "render.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace render
{

namespace
{

const char BOLD[] = "\033[1m";
const char RESET[] = "\033[0m";

const char *kindcolor(std::string_view kind)
{
    if (kind == "error")
        return "\033[1;31m";
    if (kind == "warning")
        return "\033[1;35m";
    return "\033[1;36m";
}

} // namespace

bool usecolor(Color mode, int fd)
{
    if (mode != Color::automatic)
        return mode == Color::always;
    const char *no = getenv("NO_COLOR");
    // isatty does not return 1 for a bad descriptor either, so automatic then means no colour.
    return (no == nullptr || *no == '\0') && isatty(fd) == 1;
}

std::string line(const Look &look, const std::string &at, std::string_view kind,
                 std::string_view message)
{
    std::string s;
    if (!look.color) {
        s.append(at).append(": ").append(kind).append(": ").append(message);
    } else {
        s.append(BOLD).append(at).append(":").append(RESET).append(" ");
        s.append(kindcolor(kind)).append(kind).append(":").append(RESET).append(" ");
        if (kind == "note")
            s.append(message);
        else
            s.append(BOLD).append(message).append(RESET);
    }
    s += '\n';
    return s;
}

std::string context(const Look &look, const face::TextIndex &index, std::string_view text,
                    const quor::CheckDiagnostic &d, long col)
{
    if (!look.context || d.line < 1 || d.line > index.lines())
        return "";
    long start = index.offset({d.line - 1, 0});
    // A character far past the line's end: the loop below relies on offset bringing it back to
    // that end.
    long end = index.offset({d.line - 1, 1L << 62});
    // the line as a terminal shows it, tabs as spaces to the next stop
    std::string shown;
    long width = 0;
    for (long at = start; at < end;) {
        unsigned char c = static_cast<unsigned char>(text[at]);
        int len = face::charlength(text.substr(at));
        if (c == '\t') {
            long to = quor::aftertab(width);
            shown.append(static_cast<size_t>(to - width), ' ');
            width = to;
        } else if (c == '\r' && at + 1 == end) {
            // a line end written as "\r\n": not a character to show
        } else if (c < 0x20 || c == 0x7f) {
            shown += ' '; // a control character would move the cursor
            width++;
        } else {
            shown.append(face::utf8(text.substr(at, len)));
            width++;
        }
        at += len;
    }
    // the range's stretch on this line, in display columns
    long from = -1, to = -1;
    // A range may span several lines, so it is clipped to this one; without an overlap from stays
    // -1 and no '~' is drawn.
    if (d.range.end > start && d.range.start < end) {
        from = index.display(std::max(d.range.start, start)).character;
        to = index.display(std::min(d.range.end, end)).character;
    }
    long caret = col - 1;
    // Long enough for the caret and the last '~', so the writes below stay inside. With col 5,
    // from 4 and to 7 the marks are four spaces and ^~~.
    std::string marks(static_cast<size_t>(std::max({caret + 1, to, 0L})), ' ');
    for (long c = from; c >= 0 && c < to; c++)
        marks[c] = '~';
    // Written after the '~' run so that the caret wins; a col below 1 draws none.
    if (caret >= 0)
        marks[caret] = '^';
    // When nothing is marked the search gives npos, and npos + 1 is 0, so the whole string is
    // erased.
    marks.erase(marks.find_last_not_of(' ') + 1);
    std::string s = shown + '\n';
    if (look.color)
        s += "\033[1;32m" + marks + RESET + '\n';
    else
        s += marks + '\n';
    return s;
}

std::string summary(long errors, long warnings, long files)
{
    auto count = [](long n, const char *what) {
        return std::to_string(n) + ' ' + what + (n == 1 ? "" : "s");
    };
    return count(errors, "error") + ", " + count(warnings, "warning") + " in " +
           count(files, "file") + '\n';
}

} // namespace render

/*
 * Quotes a file name for the shell in two passes: the first finds whether a control character
 * makes quoting necessary, the second builds the text.
 */
#include "names.h"

namespace cli
{

namespace
{

bool control(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

} // namespace

std::string quotename(std::string_view name)
{
    bool plain = true;
    for (unsigned char c : name)
        plain = plain && !control(c);
    if (plain)
        return std::string(name);
    std::string q = "'";
    for (unsigned char c : name) {
        if (c == '\'') {
            q += "'\\''";
        } else if (control(c)) {
            static const char named[] = "abtnvfr"; // \a (7) to \r (13)
            // Ends the open quote and starts $'\; the two quotes added below end that and open a
            // plain one again, so a, newline, b gives 'a'$'\n''b'.
            q += "'$'\\";
            if (c >= 7 && c <= 13) {
                q += named[c - 7];
            } else {
                // Three octal digits: escape, 27, gives \033.
                q += static_cast<char>('0' + (c >> 6));
                q += static_cast<char>('0' + ((c >> 3) & 7));
                q += static_cast<char>('0' + (c & 7));
            }
            q += "''";
        } else {
            q += static_cast<char>(c);
        }
    }
    q += '\'';
    // a control character last leaves an empty pair of quotes behind it
    if (q.size() >= 2 && q.compare(q.size() - 2, 2, "''") == 0 && q.size() > 2)
        q.resize(q.size() - 2);
    return q;
}

} // namespace cli

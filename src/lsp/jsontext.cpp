#include "jsontext.h"

#include <cctype>

namespace lsp
{

namespace
{

// The UTF-16 unit of the escape \uXXXX at t[i], or -1 when there is none.
long escaped(std::string_view t, size_t i)
{
    // The length test comes first, so an i at or past the end, as when the caller looks behind the
    // last escape, gives -1.
    if (i + 6 > t.size() || t[i] != '\\' || t[i + 1] != 'u')
        return -1;
    long u = 0;
    for (size_t k = i + 2; k < i + 6; k++) {
        if (!std::isxdigit(static_cast<unsigned char>(t[k])))
            return -1;
        u = u * 16 + (std::isdigit(static_cast<unsigned char>(t[k]))
                          ? t[k] - '0'
                          : std::tolower(static_cast<unsigned char>(t[k])) - 'a' + 10);
    }
    return u;
}

bool high(long u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool low(long u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

} // namespace

std::string lonesurrogates(std::string_view t)
{
    std::string out;
    out.reserve(t.size());
    bool instring = false;
    for (size_t i = 0; i < t.size();) {
        char c = t[i];
        if (!instring) {
            instring = c == '"';
            out += c;
            i++;
            continue;
        }
        if (c == '"') {
            instring = false;
            out += c;
            i++;
            continue;
        }
        if (c != '\\' || i + 1 >= t.size()) {
            out += c;
            i++;
            continue;
        }
        long u = escaped(t, i);
        if (u < 0) {
            // Taking both characters keeps the second from being read as a closing quote or as the
            // start of an escape.
            out.append(t.substr(i, 2)); // another escape, \\ and \" among them
            i += 2;
            continue;
        }
        // With no escape behind it, low(-1) is false and the high one counts as alone.
        if (high(u) && low(escaped(t, i + 6))) {
            out.append(t.substr(i, 12));
            i += 12;
            continue;
        }
        out.append(high(u) || low(u) ? std::string_view("\\ufffd") : t.substr(i, 6));
        i += 6;
    }
    return out;
}

} // namespace lsp

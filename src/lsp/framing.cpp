#include "framing.h"

#include <algorithm>
#include <cctype>

namespace lsp
{

static bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

static std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Whether c may be part of a header field's name (a token's character).
static bool namechar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// The position of a field "content-length" in s at or after from, or npos:
// the name not glued to the end of another name (X-Orig-Content-Length).
static size_t findlength(std::string_view s, size_t from)
{
    static constexpr std::string_view key = "content-length";
    for (size_t i = from; i + key.size() <= s.size(); i++)
        if (iequals(s.substr(i, key.size()), key) && (i == 0 || !namechar(s[i - 1])))
            return i;
    return std::string_view::npos;
}

// Whether a header's first line is a field, "token: value": then the
// header did start there, and the whole of it is the faulty frame's.
static bool fieldline(std::string_view line)
{
    size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos)
        return false;
    for (size_t i = 0; i < colon; i++)
        if (!namechar(line[i]))
            return false;
    return true;
}

void FrameReader::resync()
{
    // Moving one byte on keeps the search from finding the same bad header at pos again, which
    // would report it without end. A Content-Length line further down in that header can still be
    // found.
    pos++;
    lost = true;
}

bool FrameReader::step(std::vector<Frame> &out)
{
    if (skip > 0) {
        long n = std::min(skip, static_cast<long>(buf.size() - pos));
        pos += n;
        skip -= n;
        return skip == 0;
    }
    std::string_view rest = std::string_view(buf).substr(pos);
    if (lost) {
        // After a fault: skip to the next header, keeping a tail that may
        // be the start of one.
        size_t next = findlength(rest, 0);
        if (next == std::string_view::npos) {
            pos = buf.size() - std::min(rest.size(), size_t{13});
            return false;
        }
        pos += next;
        lost = false;
        return true;
    }
    if (length < 0) {
        // The header: lines up to an empty one.  "\n" alone ends a line too.
        size_t end = std::string_view::npos, bodyat = 0;
        for (size_t i = 0; i < rest.size() && i <= MAXHEADER; i++) {
            if (rest[i] != '\n')
                continue;
            size_t next = i + 1;
            if (next < rest.size() && rest[next] == '\n') {
                end = i;
                bodyat = next + 1;
                break;
            }
            if (next + 1 < rest.size() && rest[next] == '\r' && rest[next + 1] == '\n') {
                end = i;
                bodyat = next + 2;
                break;
            }
            if (next + 1 >= rest.size())
                break;
        }
        if (end == std::string_view::npos) {
            if (rest.size() <= MAXHEADER)
                return false;
            out.push_back({false, "header too long"});
            resync();
            return true;
        }
        std::string_view header = rest.substr(0, end);
        long len = -1;
        bool bad = false;
        while (!header.empty()) {
            size_t nl = header.find('\n');
            std::string_view line = trim(header.substr(0, nl));
            header = nl == std::string_view::npos ? std::string_view() : header.substr(nl + 1);
            if (line.empty())
                continue;
            size_t colon = line.find(':');
            if (colon == std::string_view::npos) {
                bad = true;
                continue;
            }
            if (!iequals(trim(line.substr(0, colon)), "content-length"))
                continue;
            std::string_view v = trim(line.substr(colon + 1));
            // More digits than any length a client could send is no length.
            long n = 0;
            bool digits = !v.empty() && v.size() <= 15;
            for (size_t k = 0; digits && k < v.size(); k++) {
                if (v[k] < '0' || v[k] > '9')
                    digits = false;
                else
                    n = n * 10 + (v[k] - '0');
            }
            if (!digits || len >= 0)
                bad = true;
            else
                len = n;
        }
        if (bad || len < 0) {
            out.push_back(
                {false, len < 0 ? "header without a valid Content-Length" : "malformed header"});
            // The next header starts after this one when this one began
            // with a field: a Content-Length among its own lines is not
            // another header.  A first line that is no field (the rest of
            // a body sent too long, say) may hide a header's start after
            // it.
            if (fieldline(rest.substr(0, rest.find('\n'))))
                pos += bodyat - 1;
            resync();
            return true;
        }
        pos += bodyat;
        if (len > maxbody) {
            skip = len;
            out.push_back({false, "message too large: " + std::to_string(len) + " bytes, the limit is " +
                                      std::to_string(maxbody),
                           true});
            return true;
        }
        length = len;
        rest = std::string_view(buf).substr(pos);
    }
    if (static_cast<long>(rest.size()) < length)
        return false;
    out.push_back({true, std::string(rest.substr(0, length))});
    pos += length;
    length = -1;
    return true;
}

void FrameReader::feed(std::string_view bytes, std::vector<Frame> &out)
{
    long n = skip > 0 ? std::min(skip, static_cast<long>(bytes.size())) : 0;
    buf.append(bytes.substr(n)); // may fail: then nothing has changed
    skip -= n;
    for (bool more = true; more && pos < buf.size();) {
        try {
            more = step(out);
        } catch (const std::bad_alloc &) {
            // The frame being taken could not be held: it is lost, and
            // counted, and the frames after it are read.
            dropped++;
            if (length >= 0) {
                pos += length;
                length = -1;
            } else if (skip == 0) {
                resync();
            }
        }
    }
    // Drop what has been taken once it is a good part of the buffer.
    if (pos > 0 && (pos == buf.size() || pos >= 65536)) {
        buf.erase(0, pos);
        pos = 0;
    }
}

long FrameReader::takedropped() noexcept
{
    long n = dropped;
    dropped = 0;
    return n;
}

void FrameReader::lose() noexcept
{
    if (buffered() > 0 || length >= 0)
        dropped++;
    std::string().swap(buf);
    pos = 0;
    length = -1;
    lost = true;
}

void FrameReader::finish(std::vector<Frame> &out)
{
    std::string_view rest = std::string_view(buf).substr(pos);
    // While lost is set the fault has already been reported, so the leftover bytes are not
    // reported again. Blank line ends after the last message are no fault.
    if (skip > 0 || length >= 0 ||
        (!lost && trim(rest).find_first_not_of("\r\n") != std::string_view::npos))
        out.push_back({false, "stream ended inside a message"});
    buf.clear();
    pos = 0;
    skip = 0;
    length = -1;
    lost = false;
}

} // namespace lsp

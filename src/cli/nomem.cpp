/*
 * Encodes text as JSON string contents or base64 through a fixed stack buffer, passing it to a
 * Sink whenever it fills and once more at the end, even when empty. A Sink must use or copy each
 * piece before it returns, since the buffer is then written again.
 */
#include "nomem.h"
#include "textpos.h"

namespace cli
{

void jsonchars(std::string_view s, Sink out)
{
    static const char hex[] = "0123456789abcdef";
    char buf[4096];
    size_t n = 0;
    auto add = [&](std::string_view piece) {
        // Flushes before a piece that would not fit, so no escape or UTF-8 character is split
        // between two calls of out.
        if (n + piece.size() > sizeof buf) {
            out({buf, n});
            n = 0;
        }
        for (char c : piece)
            buf[n++] = c;
    };
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s[0]);
        if (c < 0x80) {
            char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            switch (c) {
            case '"': add("\\\""); break;
            case '\\': add("\\\\"); break;
            case '\b': add("\\b"); break;
            case '\f': add("\\f"); break;
            case '\n': add("\\n"); break;
            case '\r': add("\\r"); break;
            case '\t': add("\\t"); break;
            default: add(c < 0x20 ? std::string_view(esc, 6) : s.substr(0, 1));
            }
            s.remove_prefix(1);
            continue;
        }
        int k = face::charlength(s);
        if (k == 1)
            add("\xEF\xBF\xBD");
        else
            add(s.substr(0, k));
        s.remove_prefix(k);
    }
    out({buf, n});
}

void base64(std::string_view s, Sink out)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    char buf[4096];
    size_t n = 0;
    for (size_t i = 0; i < s.size(); i += 3) {
        size_t k = s.size() - i < 3 ? s.size() - i : 3;
        // Up to three bytes fill v from the top; a lone M (0x4D) gives the digits 19 and 16, so
        // TQ==.
        unsigned long v = static_cast<unsigned long>(static_cast<unsigned char>(s[i])) << 16;
        if (k > 1)
            v |= static_cast<unsigned long>(static_cast<unsigned char>(s[i + 1])) << 8;
        if (k > 2)
            v |= static_cast<unsigned char>(s[i + 2]);
        if (n + 4 > sizeof buf) {
            out({buf, n});
            n = 0;
        }
        buf[n++] = digits[v >> 18 & 63];
        buf[n++] = digits[v >> 12 & 63];
        buf[n++] = k > 1 ? digits[v >> 6 & 63] : '=';
        buf[n++] = k > 2 ? digits[v & 63] : '=';
    }
    out({buf, n});
}

void unfinishedjson(std::string_view name, int status, Sink out)
{
    out("{\"diagnostics\":[],\"fault\":\"memory exhausted\",\"file\":\"");
    jsonchars(name, out);
    char tail[128];
    // The text takes 85 characters with a status of 11; k is the full length even when the text is
    // cut, so a longer text needs a larger tail.
    int k = snprintf(tail, sizeof tail,
                     "\",\"listing\":\"\",\"status\":%d,\"theses\":[],\"verdict\":\"unfinished\","
                     "\"warnings\":[]}",
                     status);
    out(std::string_view(tail, k > 0 ? static_cast<size_t>(k) : 0));
}

void rawname(std::FILE *stream, std::string_view name)
{
    // Without the cast, bytes of 0x80 and up would be negative where char is signed and turn into
    // '?'.
    for (char c : name)
        fputc(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c, stream);
}

} // namespace cli

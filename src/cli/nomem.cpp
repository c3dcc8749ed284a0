#include "nomem.h"
#include "textpos.h"

namespace cli
{

void unfinishedjson(std::string_view name, int status, void (*put)(void *, std::string_view),
                    void *to)
{
    static const char hex[] = "0123456789abcdef";
    put(to, "{\"diagnostics\":[],\"fault\":\"memory exhausted\",\"file\":\"");
    // the name as JSON writes it, a byte that is not UTF-8 as U+FFFD
    while (!name.empty()) {
        int n = face::charlength(name);
        unsigned char c = static_cast<unsigned char>(name[0]);
        char esc[7] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15], 0};
        if (n == 1 && c >= 0x80)
            put(to, "\\ufffd");
        else if (c == '"' || c == '\\')
            put(to, c == '"' ? "\\\"" : "\\\\");
        else if (c < 0x20)
            put(to, std::string_view(esc, 6));
        else
            put(to, name.substr(0, n));
        name.remove_prefix(n);
    }
    char tail[96];
    int k = snprintf(tail, sizeof tail,
                     "\",\"listing\":\"\",\"status\":%d,\"theses\":[],\"verdict\":\"unfinished\","
                     "\"warnings\":[]}",
                     status);
    put(to, std::string_view(tail, k > 0 ? static_cast<size_t>(k) : 0));
}

void rawname(std::FILE *stream, std::string_view name)
{
    for (char c : name)
        fputc(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c, stream);
}

} // namespace cli

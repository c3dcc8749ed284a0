#include "input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cli
{

Input readtext(const std::string &file, const std::string &name, long maxsize)
{
    Input in;
    int fd = 0;
    if (file != "-") {
        fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            in.fault = Input::unread;
            in.why = "cannot open " + name + ": " + strerror(errno);
            return in;
        }
    }
    // The descriptor is closed however the reading ends, a failed
    // allocation too.
    struct Closer {
        int fd;
        ~Closer()
        {
            if (fd != 0)
                close(fd);
        }
    } closer{fd};
    // read straight into the text, sized at once for a regular file: no
    // buffer between, and no pages touched that the text does not need
    std::string &text = in.text;
    const size_t bound = static_cast<size_t>(maxsize);
    struct stat st;
    size_t room = 4096; // the least room a read is given
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        if (static_cast<unsigned long long>(st.st_size) > bound) {
            in.fault = Input::toolarge;
        } else {
            text.reserve(static_cast<size_t>(st.st_size) + 1);
            room = 1; // enough to see the end of the file
        }
    }
    while (in.fault == Input::none) {
        size_t had = text.size();
        if (text.capacity() - had < room) {
            size_t want = had < (1 << 15) ? 1 << 16 : 2 * had;
            text.reserve(std::min(want, bound + 1));
            room = 4096;
        }
        // one byte past the bound is enough to know the text is too large
        size_t ask = std::min(text.capacity(), bound + 1) - had;
        text.resize(had + ask);
        ssize_t got = read(fd, text.data() + had, ask);
        text.resize(had + (got > 0 ? static_cast<size_t>(got) : 0));
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            in.fault = Input::unread;
            in.why = "cannot read " + name + ": " + strerror(errno);
        } else if (text.size() > bound) {
            in.fault = Input::toolarge;
        }
    }
    if (in.fault == Input::toolarge)
        in.why = name + ": larger than " + std::to_string(maxsize) +
                 " bytes, the bound of --max-size";
    if (in.fault != Input::none)
        std::string().swap(text);
    return in;
}

std::optional<long> parsesize(const std::string &s)
{
    size_t i = 0;
    long n = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        if (n > (1L << 50))
            return std::nullopt;
        n = n * 10 + (s[i++] - '0');
    }
    if (i == 0)
        return std::nullopt;
    int shift = 0;
    if (i < s.size()) {
        switch (s[i++]) {
        case 'k':
        case 'K': shift = 10; break;
        case 'M': shift = 20; break;
        case 'G': shift = 30; break;
        default: return std::nullopt;
        }
    }
    if (i != s.size() || n > (1L << (62 - shift)))
        return std::nullopt;
    return n << shift;
}

} // namespace cli

// The transport: the server on a pair of file descriptors.  A blocking read
// waits for the client; what else is ready by then is read too, so that a
// burst of changes is handled as one batch and checked once.
#include "lsp.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

namespace lsp
{

namespace
{

// The status when an answer cannot be written, as the command line's.
constexpr int WRITE_FAILED = 4;

// Reads what is there (waiting for it when wait is set): the bytes read,
// 0 at the end of the input, -1 when nothing is ready.
long readsome(int fd, char *buf, size_t size, bool wait)
{
    if (!wait) {
        pollfd p{fd, POLLIN, 0};
        int n;
        while ((n = poll(&p, 1, 0)) < 0 && errno == EINTR) {
        }
        if (n <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            return -1;
    }
    ssize_t n;
    while ((n = read(fd, buf, size)) < 0 && errno == EINTR) {
    }
    return n < 0 ? 0 : n;
}

// Writes all of s; on a failure, false with the reason in errno.
bool writeall(int fd, std::string_view s)
{
    while (!s.empty()) {
        ssize_t n = write(fd, s.data(), s.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        s.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

int serve(int in, int out, long maxframe)
{
    // A client that goes away makes writes fail, not the process die.
    std::signal(SIGPIPE, SIG_IGN);
    int broken = 0; // the errno of the write that failed
    Server server([&](std::string_view msg) {
        if (broken == 0 && !writeall(out, msg))
            broken = errno != 0 ? errno : EIO;
    });
    server.limit(maxframe);
    // One batch reads at most this much beyond its first read, so that a
    // client that never pauses is still answered.
    constexpr long BATCH = 1L << 24;
    std::vector<char> buf(1 << 16);
    bool eof = false;
    // a request that runs long reads what came meanwhile, to see its cancel
    server.poller([&] {
        long m;
        while (!eof && (m = readsome(in, buf.data(), buf.size(), false)) != -1) {
            if (m == 0)
                eof = true;
            else
                server.feed({buf.data(), static_cast<size_t>(m)});
        }
    });
    while (!eof && !server.ended() && !broken) {
        long n = readsome(in, buf.data(), buf.size(), true);
        if (n == 0)
            break;
        server.feed({buf.data(), static_cast<size_t>(n)});
        for (long taken = n; taken < BATCH;) {
            long m = readsome(in, buf.data(), buf.size(), false);
            if (m < 0)
                break;
            if (m == 0) {
                eof = true;
                break;
            }
            server.feed({buf.data(), static_cast<size_t>(m)});
            taken += m;
        }
        server.run();
    }
    if (!server.ended() && broken == 0) {
        server.finish();
        server.run();
    }
    // The client can be told nothing more: the reason goes to standard
    // error, and the status says the answers were not all written.
    if (broken != 0) {
        fprintf(stderr, "quorliand: write error: %s\n", strerror(broken));
        return WRITE_FAILED;
    }
    return server.ended() ? server.status() : 1;
}

} // namespace lsp

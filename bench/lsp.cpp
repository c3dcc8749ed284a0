// The language server under edits: the time from sending a didChange of the
// library bench text to reading its publishDiagnostics, and the server's
// resident memory as the edits go on.  Run by bench/lsp.sh:
//   lsp-bench BIN TEXT EDITS MEMEDITS
// Each edit inserts a blank in the middle of the text or takes it out again,
// so the text stays the same text; each is sent when the diagnostics of the
// one before have arrived.  Then the inlay hints and the semantic tokens of
// the whole text, asked for again and again, each timed from request to
// answer.  The server and the client run on two different processors of
// those the process may use (the last two), as an editor and its server do
// on a busy machine.
#include <nlohmann/json.hpp>

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace
{

int to = -1, from = -1;
pid_t child = -1;
std::string buf;

void sendmsg(const json &m)
{
    std::string b = m.dump();
    std::string f = "Content-Length: " + std::to_string(b.size()) + "\r\n\r\n" + b;
    for (size_t n = 0; n < f.size();) {
        ssize_t w = write(to, f.data() + n, f.size() - n);
        if (w <= 0) {
            perror("write");
            exit(1);
        }
        n += static_cast<size_t>(w);
    }
}

// The next message's body as it came, unparsed.
std::string readframe()
{
    for (;;) {
        size_t h = buf.find("\r\n\r\n");
        if (h != std::string::npos) {
            size_t len = std::stoul(buf.substr(buf.find(':') + 1, h));
            if (buf.size() >= h + 4 + len) {
                std::string body = buf.substr(h + 4, len);
                buf.erase(0, h + 4 + len);
                return body;
            }
        }
        char tmp[65536];
        ssize_t n = read(from, tmp, sizeof tmp);
        if (n <= 0) {
            fprintf(stderr, "the server ended\n");
            exit(1);
        }
        buf.append(tmp, static_cast<size_t>(n));
    }
}

json readmsg()
{
    return json::parse(readframe());
}

// Reads until the diagnostics of version v, and the time they arrived: the
// message is parsed after the clock is read, so that the figures are the
// server's and not the time this client takes to parse what it sent.
json diagnostics(long v, Clock::time_point *at = nullptr)
{
    for (;;) {
        std::string body = readframe();
        Clock::time_point t = Clock::now();
        json m = json::parse(body);
        if (m.value("method", "") == "textDocument/publishDiagnostics" &&
            m["params"].value("version", -1L) == v) {
            if (at != nullptr)
                *at = t;
            return m;
        }
    }
}

long rsskb()
{
    std::ifstream f("/proc/" + std::to_string(child) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: lsp-bench BIN TEXT EDITS MEMEDITS\n");
        return 2;
    }
    std::ifstream tf(argv[2], std::ios::binary);
    std::stringstream ts;
    ts << tf.rdbuf();
    std::string text = ts.str();
    long edits = std::stol(argv[3]), memedits = std::stol(argv[4]);

    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0)
        return 1;
    // two processors: the server on one, this client on another
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    int cpus[2] = {-1, -1};
    for (int c = CPU_SETSIZE - 1; c >= 0 && cpus[1] < 0; c--)
        if (CPU_ISSET(c, &allowed))
            (cpus[0] < 0 ? cpus[0] : cpus[1]) = c;
    auto pin = [&](int c) {
        if (c < 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(c, &one);
        sched_setaffinity(0, sizeof one, &one);
    };
    child = fork();
    if (child == 0) {
        pin(cpus[0]);
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execl(argv[1], argv[1], "--lsp", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    pin(cpus[1]);
    to = in[1];
    from = out[0];

    sendmsg({{"jsonrpc", "2.0"},
             {"id", 1},
             {"method", "initialize"},
             {"params", {{"capabilities", json::object()}}}});
    readmsg();
    sendmsg({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
    const std::string uri = "file:///library.txt";
    sendmsg({{"jsonrpc", "2.0"},
             {"method", "textDocument/didOpen"},
             {"params",
              {{"textDocument",
                {{"uri", uri}, {"languageId", "quorliand"}, {"version", 1}, {"text", text}}}}}});
    json first = diagnostics(1);
    size_t ndiag = first["params"]["diagnostics"].size();
    long rss1 = rsskb();

    // The middle line, and an edit at its start.
    long lines = std::count(text.begin(), text.end(), '\n');
    long mid = lines / 2;
    std::vector<double> ms;
    long version = 1;
    std::vector<std::pair<long, long>> rss;
    long total = std::max(edits, memedits);
    for (long i = 0; i < total; i++) {
        bool insert = i % 2 == 0;
        json range = {{"start", {{"line", mid}, {"character", 0}}},
                      {"end", {{"line", mid}, {"character", insert ? 0 : 1}}}};
        version++;
        auto t0 = Clock::now();
        sendmsg({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params",
                  {{"textDocument", {{"uri", uri}, {"version", version}}},
                   {"contentChanges", {{{"range", range}, {"text", insert ? " " : ""}}}}}}});
        Clock::time_point t1;
        json d = diagnostics(version, &t1);
        if (i < edits)
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (d["params"]["diagnostics"].size() != ndiag) {
            fprintf(stderr, "edit %ld: %zu diagnostics, not %zu\n", i,
                    d["params"]["diagnostics"].size(), ndiag);
            return 1;
        }
        if (i + 1 == 1 || i + 1 == 1000 || (i + 1) % 2500 == 0)
            rss.push_back({i + 1, rsskb()});
    }
    // requests over the whole text, each answered before the next is sent
    long lastline = lines + 1;
    auto timed = [&](const char *method, json params, int n) {
        std::vector<double> t;
        for (int i = 0; i < n; i++) {
            long id = 100 + i;
            auto a = Clock::now();
            sendmsg({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
            for (;;) {
                std::string body = readframe();
                auto b = Clock::now();
                json m = json::parse(body);
                if (m.value("id", -1L) == id) {
                    t.push_back(std::chrono::duration<double, std::milli>(b - a).count());
                    break;
                }
            }
        }
        std::sort(t.begin(), t.end());
        printf("%s over %d requests: median %.3f ms, 99th percentile %.3f ms\n", method, n,
               t[t.size() / 2], t[std::min(t.size() - 1, t.size() * 99 / 100)]);
    };
    json doc = {{"uri", uri}};
    timed("textDocument/inlayHint",
          {{"textDocument", doc},
           {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", lastline}, {"character", 0}}}}}},
          500);
    timed("textDocument/semanticTokens/full", {{"textDocument", doc}}, 500);
    sendmsg({{"jsonrpc", "2.0"}, {"id", 2}, {"method", "shutdown"}});
    sendmsg({{"jsonrpc", "2.0"}, {"method", "exit"}});
    int status = 0;
    waitpid(child, &status, 0);

    std::sort(ms.begin(), ms.end());
    auto q = [&](double p) {
        return ms[std::min(ms.size() - 1, static_cast<size_t>(p * ms.size()))];
    };
    printf("text: %s (%zu bytes, %zu diagnostics), server on processor %d, client on %d\n", argv[2],
           text.size(), ndiag, cpus[0], cpus[1]);
    printf("didChange -> publishDiagnostics over %zu edits: median %.3f ms, 99th percentile %.3f "
           "ms, max %.3f ms\n",
           ms.size(), q(0.5), q(0.99), ms.back());
    printf("resident memory: %ld kB after opening", rss1);
    for (auto [n, kb] : rss)
        printf(", %ld kB after %ld edits", kb, n);
    printf("\nserver exit status: %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

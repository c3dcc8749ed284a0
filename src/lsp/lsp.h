// The language server: the Language Server Protocol over a pair of file
// descriptors (standard input and output for `quorliand --lsp`).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lsp
{

// Serves one client until it says `exit`, the input ends or an answer
// cannot be written.  Returns the process's exit status: 0 after `shutdown`
// and `exit`, 4 when a write failed (with a message on standard error), 1
// otherwise.
// A frame whose body is above maxframe bytes is refused unread.
int serve(int in, int out, long maxframe);

// The server without its transport, for tests and other hosts: bytes in,
// framed messages out through the sink.  Messages are handled in batches:
// run() handles every message fed since the last run, then checks each
// document that changed, once, in its latest version.
class Server
{
  public:
    using Sink = std::function<void(std::string_view framed)>;
    explicit Server(Sink sink);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    void limit(long maxframe); // the largest frame body taken (default 1 GiB)
    void feed(std::string_view bytes);
    void finish(); // the input has ended
    void run();
    // What the transport does to read, without waiting, what the client has
    // sent meanwhile and feed it: a long request calls it to see whether it
    // was cancelled.
    void poller(std::function<void()> readready);
    bool ended() const;     // `exit` was handled
    int status() const;     // the exit status serve returns
    long checks() const;    // texts checked so far
    size_t pending() const; // messages fed and not yet handled

  private:
    struct State;
    std::unique_ptr<State> s;
};

} // namespace lsp

#include "lsp/framing.h"
#include "lsp/jsontext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lsp::Frame;
using lsp::FrameReader;

namespace
{

// "+body" for a message, "!" for a fault, in order.
std::vector<std::string> frames(const std::string &stream, size_t chunk)
{
    FrameReader r;
    std::vector<Frame> out;
    // The chunk must not be 0, or the loop would never advance. The last piece may be shorter, as
    // substr stops at the end of the stream.
    for (size_t i = 0; i < stream.size(); i += chunk)
        r.feed(std::string_view(stream).substr(i, chunk), out);
    // Only the end of the stream shows that an unfinished header or body is a fault:
    // "Content-Length: 2\r\n" gets its "!" here.
    r.finish(out);
    std::vector<std::string> v;
    for (const Frame &f : out)
        v.push_back(f.ok ? "+" + f.body : "!");
    return v;
}

// The length counts bytes, not characters: msg("{}") is "Content-Length: 2\r\n\r\n{}".
std::string msg(const std::string &body)
{
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

struct Case {
    const char *name;
    std::string stream;
    std::vector<std::string> want;
};

} // namespace

TEST(Framing, MessagesAndFaults)
{
    const std::vector<Case> cases = {
        {"two messages", msg("{}") + msg("[1]"), {"+{}", "+[1]"}},
        {"other header fields and any case",
         "content-type: application/vscode-jsonrpc; charset=utf-8\r\nCONTENT-LENGTH:  2 \r\n\r\n{}",
         {"+{}"}},
        {"bare line feeds", "Content-Length: 2\n\n{}" + msg("1"), {"+{}", "+1"}},
        {"empty body", msg("") + msg("x"), {"+", "+x"}},
        {"no Content-Length", "Content-Type: x\r\n\r\n{}" + msg("ok"), {"!", "+ok"}},
        {"a length that is not a number",
         "Content-Length: 1e3\r\n\r\n{}" + msg("ok"),
         {"!", "+ok"}},
        {"a negative length", "Content-Length: -2\r\n\r\n{}" + msg("ok"), {"!", "+ok"}},
        // A fault skips the whole header that began with a field: a second
        // Content-Length in it, or one inside another field's name, is no
        // header of its own.
        {"two lengths",
         "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{}" + msg("ok"),
         {"!", "+ok"}},
        {"a length that is not a number beside a name that holds one",
         "Content-Length: x\r\nX-Orig-Content-Length: 5\r\n\r\n{\"a\":1}" + msg("ok"),
         {"!", "+ok"}},
        {"garbage, then a name that holds Content-Length",
         "garbage\r\nX-Orig-Content-Length: 2\r\n\r\n{}" + msg("ok"),
         {"!", "+ok"}},
        {"a header line without a colon",
         "Content-Length: 2\r\nnonsense\r\n\r\n{}" + msg("ok"),
         {"!", "+ok"}},
        // A length too short leaves the rest of the body in front of the
        // next header; the rest is skipped with the header it spoils.
        {"a length too short",
         "Content-Length: 3\r\n\r\n{\"a\":1}" + msg("ok"),
         {"+{\"a", "!", "+ok"}},
        {"garbage between messages", msg("1") + "garbage\r\n" + msg("2"), {"+1", "!", "+2"}},
        {"a length past the end of the stream", "Content-Length: 99\r\n\r\n{}", {"!"}},
        {"a header that never ends", "Content-Length: 2\r\n", {"!"}},
        {"a header too long", "X: " + std::string(5000, 'a') + "\r\n" + msg("ok"), {"!", "+ok"}},
        {"a body too large is skipped",
         "Content-Length: 99999999999\r\n\r\n" + std::string(100, 'x'),
         {"!", "!"}},
        {"trailing line ends are no fault", msg("1") + "\r\n", {"+1"}},
        // Found by fuzzing: a length of more digits than a long holds.
        {"a length past any number",
         "Content-Length: 11202011211111213210000\r\n\r\n" + msg("ok"),
         {"!", "+ok"}},
    };
    for (const Case &c : cases)
        for (size_t chunk : {size_t{1}, size_t{7}, c.stream.size() + 1})
            EXPECT_EQ(frames(c.stream, chunk), c.want) << c.name << ", chunks of " << chunk;
}

TEST(Framing, LargeBodyInPieces)
{
    // The header takes 27 bytes, so the body ends 27 bytes into the 49th chunk and the second
    // message follows in that same chunk.
    std::string body(3 << 20, 'x');
    EXPECT_EQ(frames(msg(body) + msg("1"), 65536), (std::vector<std::string>{"+" + body, "+1"}));
}

// Lone surrogate escapes, as a client's JSON writer makes them of half a
// character, become U+FFFD; pairs, other escapes and text stay as they are.
TEST(Framing, LoneSurrogates)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"(["\ud83d"])", R"(["\ufffd"])"},
        {R"(["\ud83dx"])", R"(["\ufffdx"])"},
        {R"(["\udc00\ud83d"])", R"(["\ufffd\ufffd"])"},
        {R"(["\ud83d\ude00"])", R"(["\ud83d\ude00"])"},
        {R"(["\uD83D\uDE00\uDE00"])", R"(["\uD83D\uDE00\ufffd"])"},
        {R"(["\ud83d\n"])", R"(["\ufffd\n"])"},
        {R"(["\\ud83d", "\"\ud83d"])", R"(["\\ud83d", "\"\ufffd"])"},
        {R"(["\u0041\ud83"])", R"(["\u0041\ud83"])"},
        {R"({"a\udbff": 1})", R"({"a\ufffd": 1})"},
    };
    for (const auto &[in, want] : cases)
        EXPECT_EQ(lsp::lonesurrogates(in), want) << in;
}

// A frame above the reader's bound is skipped as it comes: the reader holds
// none of it, and the next frame is read.
TEST(Framing, FrameAboveTheBound)
{
    FrameReader r(1000);
    std::vector<Frame> out;
    r.feed("Content-Length: 100000000\r\n\r\n", out);
    std::string chunk(1 << 16, ' ');
    size_t most = 0;
    for (long sent = 0; sent < 100000000; sent += chunk.size()) {
        r.feed(std::string_view(chunk).substr(0, std::min<long>(chunk.size(), 100000000 - sent)), out);
        most = std::max(most, r.buffered());
    }
    r.feed(msg(std::string(1000, 'x')), out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(!out[0].ok && out[0].large);
    EXPECT_EQ(out[1].body, std::string(1000, 'x'));
    EXPECT_EQ(most, 0u);
}

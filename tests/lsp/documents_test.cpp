// Text synchronisation: opening, changing (whole and in pieces), saving and
// closing documents, and which versions get checked.
#include "session.h"

#include <quorliand/check.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <random>

using namespace quor;

namespace
{

const std::string uri = "file:///t.quor";

json change(long version, json changes)
{
    return {{"textDocument", {{"uri", uri}, {"version", version}}}, {"contentChanges", changes}};
}

json edit(long l0, long c0, long l1, long c1, const std::string &text)
{
    return {{"range", {{"start", Session::at(l0, c0)}, {"end", Session::at(l1, c1)}}},
            {"text", text}};
}

std::string mistakes()
{
    return readfile(QUOR_SOURCE_DIR "/examples/mistakes.quor");
}

} // namespace

TEST(Documents, OnlyTheLatestVersionIsChecked)
{
    Session s;
    s.initialize();
    std::string text = mistakes();
    s.open(uri, text, 1);
    for (int v = 2; v <= 50; v++)
        s.notify("textDocument/didChange", change(v, {{{"text", text + std::string(v, '\n')}}}));
    s.server.run();
    EXPECT_EQ(s.server.checks(), 1);
    auto pub = s.notifications("textDocument/publishDiagnostics");
    ASSERT_EQ(pub.size(), 1u);
    EXPECT_EQ(pub[0]["version"], 50);
    // A request between changes is answered on the text before it.
    s.notify("textDocument/didChange",
             change(51, {{{"text", "environ\n  A1: P[]\nbegin\n  P[] by A1\n"}}}));
    int id = s.request("textDocument/documentSymbol", {{"textDocument", Session::doc(uri)}});
    s.notify("textDocument/didChange", change(52, {{{"text", text}}}));
    s.server.run();
    EXPECT_EQ(s.server.checks(), 3);
    pub = s.notifications("textDocument/publishDiagnostics");
    ASSERT_EQ(pub.size(), 3u);
    EXPECT_EQ(pub[1]["version"], 51);
    EXPECT_EQ(pub[2]["version"], 52);
    EXPECT_TRUE(pub[1]["diagnostics"].empty());
    EXPECT_EQ(pub[2]["diagnostics"].size(), checktext(text).diagnostics.size());
    EXPECT_TRUE(s.result(id).is_array());
}

// Through the transport: changes that are all there when the server reads
// are checked once.
TEST(Documents, ABurstThroughTheTransportIsCheckedOnce)
{
    char inname[] = "/tmp/lspinXXXXXX", outname[] = "/tmp/lspoutXXXXXX";
    int in = mkstemp(inname), out = mkstemp(outname);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    std::string text = mistakes(), stream;
    auto msg = [&](const json &m) { stream += frame(m.dump()); };
    msg({{"jsonrpc", "2.0"},
         {"id", 1},
         {"method", "initialize"},
         {"params", {{"capabilities", json::object()}}}});
    msg({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
    msg({{"jsonrpc", "2.0"},
         {"method", "textDocument/didOpen"},
         {"params",
          {{"textDocument",
            {{"uri", uri}, {"languageId", "q"}, {"version", 1}, {"text", text}}}}}});
    for (int v = 2; v <= 200; v++)
        msg({{"jsonrpc", "2.0"},
             {"method", "textDocument/didChange"},
             {"params", change(v, {edit(0, 0, 0, 0, " ")})}});
    // The input ends without exit: status 1.
    msg({{"jsonrpc", "2.0"},
         {"id", 2},
         {"method", "textDocument/documentSymbol"},
         {"params", {{"textDocument", Session::doc(uri)}}}});
    ASSERT_EQ(write(in, stream.data(), stream.size()), static_cast<ssize_t>(stream.size()));
    lseek(in, 0, SEEK_SET);
    EXPECT_EQ(lsp::serve(in, out, 1L << 30), 1);
    close(in);
    close(out);
    std::string got = readfile(outname);
    std::remove(inname);
    std::remove(outname);
    size_t n = 0, at = 0;
    while ((at = got.find("publishDiagnostics", at)) != std::string::npos) {
        n++;
        at++;
    }
    EXPECT_EQ(n, 1u);
    EXPECT_NE(got.find("\"version\":200"), std::string::npos);
}

// Edits in pieces give the same document as the whole text sent at once:
// random insertions and deletions, with tabs, line breaks and characters
// of two, three and four bytes, in both encodings.
TEST(Documents, IncrementalChangesMatchTheWholeText)
{
    const std::vector<std::string> pieces = {
        "a", "\t", "\n", "\r\n", "\xC3\xA9", "\xE2\x88\x80", "\xF0\x9F\x98\x80", "by A1;", "P[x]"};
    for (bool utf8 : {false, true}) {
        std::mt19937 rng(utf8 ? 7 : 11);
        Session s;
        json caps = json::object();
        if (utf8)
            caps["general"]["positionEncodings"] = {"utf-8"};
        s.initialize(caps);
        std::string text = mistakes();
        s.open(uri, text);
        // The model: the text as lines of code points, for positions.
        for (int v = 2; v < 300; v++) {
            face::TextIndex ix(text);
            auto pos = [&](long o) { return utf8 ? ix.bytes(o) : ix.utf16(o); };
            auto off = [&](face::LinePos p) { return utf8 ? ix.byteoffset(p) : ix.offset(p); };
            long a = std::uniform_int_distribution<long>(0, text.size())(rng);
            long b =
                std::min<long>(text.size(), a + std::uniform_int_distribution<long>(0, 6)(rng));
            // Only whole characters: step back to the start of one.
            auto start = [&](long o) {
                while (o > 0 && o < static_cast<long>(text.size()) && (text[o] & 0xC0) == 0x80)
                    o--;
                return o;
            };
            a = start(a);
            b = start(b);
            face::LinePos pa = pos(a), pb = pos(b);
            if (off(pa) != a || off(pb) != b)
                continue;
            std::string ins = pieces[rng() % pieces.size()];
            s.notify("textDocument/didChange",
                     change(v, {edit(pa.line, pa.character, pb.line, pb.character, ins)}));
            text.replace(a, b - a, ins);
            if (v % 50 == 0) {
                s.server.run();
                Session whole;
                whole.initialize(caps);
                whole.open(uri, text);
                whole.server.run();
                EXPECT_EQ(s.diagnostics(uri)["diagnostics"], whole.diagnostics(uri)["diagnostics"])
                    << "version " << v;
            }
        }
    }
}

// Several changes in one message apply in order; a range of null is the
// whole text, and a change of the wrong shape is refused without the ones
// before it being lost.
TEST(Documents, ChangesInOneMessage)
{
    Session s;
    s.initialize();
    s.open(uri, "environ\n  A1: P[]\nbegin\n  P[] by A1\n");
    s.notify("textDocument/didChange",
             change(2, {{{"range", nullptr}, {"text", "environ\n  A1: P[]\nbegin\n  P[] by A1\n"}},
                        edit(3, 11, 3, 11, ", A9"),
                        edit(3, 2, 3, 3, "Q")}));
    s.server.run();
    json d = s.diagnostics(uri)["diagnostics"];
    ASSERT_EQ(d.size(), 1u) << d;
    EXPECT_TRUE(d[0]["message"].get<std::string>().starts_with("Undeclared label\n")) << d;
    EXPECT_EQ(d[0]["range"]["start"], Session::at(3, 13));
    // A message whose second change is of the wrong shape changes nothing.
    s.notify("textDocument/didChange",
             change(3, {edit(3, 11, 3, 15, ""), {{"range", 5}, {"text", ""}}}));
    int id = s.request("textDocument/documentSymbol", {{"textDocument", Session::doc(uri)}});
    s.server.run();
    EXPECT_TRUE(s.result(id).is_array());
    EXPECT_EQ(s.server.checks(), 1);
    EXPECT_EQ(s.diagnostics(uri)["version"], 2);
}

TEST(Documents, CloseClearsAndUnknownDocumentsAreIgnored)
{
    Session s;
    s.initialize();
    s.open(uri, mistakes());
    s.server.run();
    EXPECT_FALSE(s.diagnostics(uri)["diagnostics"].empty());
    s.notify("textDocument/didSave", {{"textDocument", Session::doc(uri)}});
    s.notify("textDocument/didClose", {{"textDocument", Session::doc(uri)}});
    s.notify("textDocument/didChange", change(9, {{{"text", "x"}}}));
    s.notify("textDocument/didClose", {{"textDocument", Session::doc("file:///other")}});
    s.server.run();
    EXPECT_TRUE(s.diagnostics(uri)["diagnostics"].empty());
    EXPECT_EQ(s.server.checks(), 1);
    int id = s.request("textDocument/documentSymbol", {{"textDocument", Session::doc(uri)}});
    s.server.run();
    EXPECT_EQ(s.errorcode(id), -32803);
}

// A document that is not UTF-8 is still checked, its stray bytes replaced;
// a document of many megabytes is checked like any other.
TEST(Documents, InvalidUtf8AndHugeDocuments)
{
    Session s;
    s.initialize();
    std::string body =
        json({{"jsonrpc", "2.0"},
              {"method", "textDocument/didOpen"},
              {"params",
               {{"textDocument",
                 {{"uri", uri}, {"languageId", "q"}, {"version", 1}, {"text", "@@"}}}}}})
            .dump();
    body.replace(body.find("@@"), 2, "environ\\nbegin\\n  P[\xFF\xFE] by A1;\\n");
    s.raw(frame(body));
    s.server.run();
    json d = s.diagnostics(uri);
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(
        d["diagnostics"].size(),
        checktext("environ\nbegin\n  P[\xEF\xBF\xBD\xEF\xBF\xBD] by A1;\n").diagnostics.size());

    std::string huge;
    std::string base = mistakes();
    while (huge.size() < (8u << 20))
        huge += base;
    s.open("file:///huge", huge);
    s.server.run();
    EXPECT_FALSE(s.diagnostics("file:///huge").is_null());
    int id =
        s.request("textDocument/documentSymbol", {{"textDocument", Session::doc("file:///huge")}});
    s.server.run();
    EXPECT_TRUE(s.result(id).is_array());
}

// A lone surrogate escape in an opened text or an edit is one U+FFFD, one
// UTF-16 unit: the edits after it land where the client made them.
TEST(Documents, LoneSurrogateEscapes)
{
    auto body = [](const std::string &method, json params, const std::string &text) {
        std::string b = json({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}}).dump();
        b.replace(b.find("@@"), 2, text);
        return frame(b);
    };
    Session s;
    s.initialize();
    s.raw(body("textDocument/didOpen",
               {{"textDocument", {{"uri", uri}, {"languageId", "q"}, {"version", 1}, {"text", "@@"}}}},
               "environ\\n  A1: P[]; == \\udc00ab\\nbegin\\n  P[] by A1;\\n"));
    s.server.run();
    json change = {{"textDocument", {{"uri", uri}, {"version", 2}}},
                   {"contentChanges",
                    {{{"range", {{"start", Session::at(1, 15)}, {"end", Session::at(1, 15)}}},
                      {"text", "@@"}}}}};
    s.raw(body("textDocument/didChange", change, "\\ud83d"));
    s.server.run();
    s.notify("textDocument/didChange",
             {{"textDocument", {{"uri", uri}, {"version", 3}}},
              {"contentChanges",
               {{{"range", {{"start", Session::at(1, 16)}, {"end", Session::at(1, 18)}}},
                 {"text", "\n  A2: Q[];"}}}}});
    s.server.run();

    Session want;
    want.initialize();
    want.open(uri, "environ\n  A1: P[]; == \xEF\xBF\xBD\xEF\xBF\xBD\n  A2: Q[];\nbegin\n  P[] by A1;\n", 3);
    want.server.run();
    json d = s.diagnostics(uri);
    ASSERT_FALSE(d.is_null());
    EXPECT_EQ(d, want.diagnostics(uri));
    EXPECT_FALSE(d["diagnostics"].empty()); // A2 is never cited
    EXPECT_TRUE(s.notifications("window/logMessage").empty());
}

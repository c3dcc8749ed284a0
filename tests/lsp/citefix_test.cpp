// The quick fix "cite ...": the references that make a "Not accepted"
// accepted, as code actions computed on request, and the request cancelled
// while its search runs.
#include "session.h"

namespace
{

const char *text = "environ\n"
                   "  given a being T;\n"
                   "  A1: P[a];\n"
                   "  A2: for x being T holds P[x] implies Q[x];\n"
                   "  A3: R[a]\n"
                   "begin\n"
                   "  Q[a] by A3;\n"
                   "  R[a] & P[a]\n";

json actions(const std::string &uri, long line)
{
    return {{"textDocument", Session::doc(uri)},
            {"range", {{"start", Session::at(line, 0)}, {"end", Session::at(line, 0)}}},
            {"context", {{"diagnostics", json::array()}}}};
}

// The text with the action's one edit made.
std::string applied(const std::string &t, const json &action, const std::string &uri)
{
    const json &e = action["edit"]["changes"][uri][0];
    face::TextIndex index(t);
    auto off = [&](const json &p) {
        return index.offset({p["line"].get<long>(), p["character"].get<long>()});
    };
    long from = off(e["range"]["start"]), to = off(e["range"]["end"]);
    return t.substr(0, from) + e["newText"].get<std::string>() + t.substr(to);
}

} // namespace

TEST(CiteFix, EachNotAcceptedGetsTheReferencesThatMakeItAccepted)
{
    Session s;
    json init = s.initialize();
    EXPECT_EQ(init["capabilities"]["codeActionProvider"]["codeActionKinds"][0], "quickfix");
    std::string uri = "file:///cite";
    s.open(uri, text);
    s.server.run();
    // the wrong reference is replaced; a statement without `by` gets one
    struct Case {
        long line;
        const char *title;
        const char *fixed;
    } cases[] = {{6, "cite A1, A2", "  Q[a] by A1, A2;\n"}, {7, "cite A1, A3", "  R[a] & P[a] by A1, A3\n"}};
    for (const Case &c : cases) {
        int id = s.request("textDocument/codeAction", actions(uri, c.line));
        s.server.run();
        json r = s.result(id);
        ASSERT_TRUE(r.is_array()) << r.dump();
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r[0]["title"], c.title);
        EXPECT_EQ(r[0]["kind"], "quickfix");
        EXPECT_EQ(r[0]["isPreferred"], true);
        EXPECT_EQ(r[0]["diagnostics"][0]["code"], 99);
        std::string t = applied(text, r[0], uri);
        EXPECT_NE(t.find(c.fixed), std::string::npos) << t;
        // the fixed text no longer has that error
        Session again;
        again.initialize();
        again.open(uri, t);
        again.server.run();
        json published = again.diagnostics(uri);
        for (const json &d : published["diagnostics"])
            EXPECT_NE(d["range"]["start"]["line"], c.line) << t;
    }
    // on a line without a "Not accepted" there is nothing to fix
    int id = s.request("textDocument/codeAction", actions(uri, 2));
    s.server.run();
    EXPECT_EQ(s.result(id), json::array());
}

TEST(CiteFix, ACancelReadWhileTheSearchRunsEndsIt)
{
    // many candidates and a statement nothing in scope gives: the search
    // runs through its budget unless it is stopped
    std::string t = "environ\n  given a being T;\n";
    for (int k = 1; k <= 150; k++)
        t += "  F" + std::to_string(k) + ": P" + std::to_string(k % 40) + "[a];\n";
    t += "  A: Z[a]\nbegin\n  Q[a]\n";
    Session s;
    s.initialize();
    std::string uri = "file:///long";
    s.open(uri, t);
    s.server.run();
    int id = s.request("textDocument/codeAction", actions(uri, 153));
    int polls = 0;
    s.server.poller([&] {
        if (++polls == 2)
            s.notify("$/cancelRequest", {{"id", id}});
    });
    s.server.run();
    EXPECT_EQ(s.errorcode(id), -32800);
    EXPECT_GE(polls, 2);
    // the cancel, read in the meantime, is handled with the next batch
    s.server.poller(nullptr);
    int next = s.request("textDocument/codeAction", actions(uri, 0));
    s.server.run();
    EXPECT_TRUE(s.result(next).is_array());
}

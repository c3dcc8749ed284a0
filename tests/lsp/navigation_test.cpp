// Navigation: definition, references, hover, document symbols and
// completion, on a text whose every kind of name is used.
#include "session.h"

namespace
{

// The Session keys the open document by this URI. Only the name matters here, since the content is
// sent with the open call and nothing in these tests puts a file at that path.
const std::string uri = "file:///nav.txt";
// The tests find places in this text by substring and occurrence number, so a new line that
// repeats a needle such as "A1" or "P[x] implies" shifts what those numbers select. Several counts
// depend on it too: four items in the environ, three in the body, three steps in the proof.
const std::string text = "environ\n"
                         "  reserve x for T;\n"
                         "  A1: for x holds P[x] implies Q[x];\n"
                         "  given a being T;\n"
                         "  A2: P[a]\n"
                         "begin\n"
                         "  T1: for x holds P[x] implies Q[x]\n"
                         "  proof\n"
                         "    let y be T;\n"
                         "    assume H: P[y];\n"
                         "    thus Q[y] by A1, _PREVIOUS\n"
                         "  end;\n"
                         "  Q[a] by T1, A2;\n"
                         "  consider b being T such that P[b] by A2, A1\n";

// The position of the nth occurrence (from 0) of needle, plus delta.
json at(const std::string &needle, int nth = 0, long delta = 0)
{
    size_t p = text.find(needle);
    for (int i = 0; i < nth; i++)
        p = text.find(needle, p + 1);
    EXPECT_NE(p, std::string::npos) << needle;
    // Lines and columns count from 0, and a column is a count of bytes since the last line feed.
    // That equals the UTF-16 column only while the text stays ASCII.
    long line = 0, col = 0;
    for (size_t i = 0; i < p; i++)
        if (text[i] == '\n') {
            line++;
            col = 0;
        } else {
            col++;
        }
    return Session::at(line, col + delta);
}

json range(const std::string &needle, int nth, size_t len)
{
    json a = at(needle, nth);
    json b = a;
    b["character"] = a["character"].get<long>() + static_cast<long>(len);
    return {{"start", a}, {"end", b}};
}

// Each test gets a fresh session with the text already open, so the edits one test sends can't
// reach another. The assertion on empty diagnostics stops a test before its body when the text
// itself has an error, which would otherwise show up as puzzling navigation failures.
struct Nav : ::testing::Test {
    Session s;
    void SetUp() override
    {
        // The Hover test compares the answer's kind with "plaintext", which is the one format this
        // client says it accepts.
        s.initialize({{"textDocument", {{"hover", {{"contentFormat", {"plaintext"}}}}}}});
        s.open(uri, text);
        s.server.run();
        ASSERT_TRUE(s.diagnostics(uri)["diagnostics"].empty()) << s.diagnostics(uri).dump();
    }
    json ask(const std::string &method, json params)
    {
        // The request is sent first, the server then runs over what was sent, and only after that
        // is the answer looked up by its id.
        int id = s.request(method, params);
        s.server.run();
        return s.result(id);
    }
    json pos(const json &p) { return {{"textDocument", Session::doc(uri)}, {"position", p}}; }
};

} // namespace

TEST_F(Nav, Definition)
{
    struct Case {
        const char *what;
        json from;
        json want; // a range, or null
    };
    // Where a name is bound more than once, the nearest binder must win: the x of T1's own P[x]
    // leads to the x after T1's "for", not to the reservation or to A1. The range for _PREVIOUS
    // covers the whole step from "assume" up to its semicolon, which stays outside.
    const Case cases[] = {
        {"a label", at("A1", 1, 1), range("A1", 0, 2)},
        {"a label, just after it", at("A1", 2, 2), range("A1", 0, 2)},
        {"_PREVIOUS: the step before",
         at("_PREVIOUS", 0, 3),
         {{"start", at("assume")}, {"end", at("P[y];", 0, 4)}}},
        {"a given constant", at("Q[a]", 0, 2), range("a being", 0, 1)},
        {"a let variable", at("Q[y]", 0, 2), range("y be", 0, 1)},
        {"a bound variable", at("P[x] implies", 1, 2), range("x holds", 1, 1)},
        {"a consider constant", at("P[b]", 0, 2), range("b being", 0, 1)},
        {"a declaration itself", at("T1"), range("T1", 0, 2)},
        {"a keyword", at("proof"), nullptr},
        {"a predicate", at("Q[a]"), nullptr},
    };
    for (const Case &c : cases) {
        json r = ask("textDocument/definition", pos(c.from));
        // A null answer has no uri or range to compare, so these cases end here.
        if (c.want.is_null()) {
            EXPECT_TRUE(r.is_null()) << c.what << ": " << r;
            continue;
        }
        EXPECT_EQ(r["uri"], uri) << c.what;
        EXPECT_EQ(r["range"], c.want) << c.what;
    }
}

TEST_F(Nav, References)
{
    json all = ask("textDocument/references", {{"textDocument", Session::doc(uri)},
                                               {"position", at("A1")},
                                               {"context", {{"includeDeclaration", true}}}});
    std::vector<json> want = {range("A1", 0, 2), range("A1", 1, 2), range("A1", 2, 2)};
    ASSERT_EQ(all.size(), want.size()) << all;
    for (size_t i = 0; i < want.size(); i++)
        EXPECT_EQ(all[i]["range"], want[i]);
    // From a use, without the declaration.
    json uses = ask("textDocument/references", {{"textDocument", Session::doc(uri)},
                                                {"position", at("T1", 1)},
                                                {"context", {{"includeDeclaration", false}}}});
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0]["range"], range("T1", 1, 2));
    // Nothing at a keyword.
    EXPECT_TRUE(ask("textDocument/references", pos(at("begin"))).empty());
}

TEST_F(Nav, Hover)
{
    struct Case {
        const char *what;
        json from;
        std::vector<std::string> has;
    };
    const Case cases[] = {
        {"a label reference: its sentence", at("T1", 1), {"T1: for x holds P[x] implies Q[x]"}},
        {"_PREVIOUS: the step it names", at("_PREVIOUS"), {"assume H: P[y]"}},
        {"a constant: kind and type", at("Q[a]", 0, 2), {"a being T", "constant"}},
        {"a variable in a proof: the thesis too",
         at("Q[y]", 0, 2),
         {"y being T", "variable", "thesis:"}},
        {"a reservation", at("x for"), {"x being T", "reserved"}},
        {"inside a proof: the thesis that remains", at("assume", 0, 1), {"thesis: "}},
    };
    for (const Case &c : cases) {
        json h = ask("textDocument/hover", pos(c.from));
        // Stops before a null answer is indexed as if it were a hover object.
        ASSERT_TRUE(h.is_object()) << c.what;
        EXPECT_EQ(h["contents"]["kind"], "plaintext");
        std::string v = h["contents"]["value"];
        for (const std::string &part : c.has)
            EXPECT_NE(v.find(part), std::string::npos) << c.what << ": " << v;
    }
    // The thesis after "assume H: P[y]" is what is left: Q[y].
    std::string v = ask("textDocument/hover", pos(at("thus", 0, 1)))["contents"]["value"];
    // T1 claims P[x] implies Q[x] for every x. "let y" leaves P[y] implies Q[y], and the
    // assumption takes off P[y].
    EXPECT_NE(v.find("Q[y]"), std::string::npos) << v;
    // Outside a proof, on a keyword: nothing.
    EXPECT_TRUE(ask("textDocument/hover", pos(at("begin"))).is_null());
}

TEST_F(Nav, DocumentSymbols)
{
    json r = ask("textDocument/documentSymbol", {{"textDocument", Session::doc(uri)}});
    ASSERT_EQ(r.size(), 2u) << r;
    EXPECT_EQ(r[0]["name"], "environ");
    EXPECT_EQ(r[1]["name"], "begin");
    // the axioms and the declarations, in the order of the text
    ASSERT_EQ(r[0]["children"].size(), 4u) << r[0];
    EXPECT_EQ(r[0]["children"][0]["detail"], "reserve x for T");
    EXPECT_EQ(r[0]["children"][1]["name"], "A1");
    EXPECT_EQ(r[0]["children"][1]["detail"], "for x holds P[x] implies Q[x]");
    EXPECT_EQ(r[0]["children"][2]["detail"], "given a being T");
    EXPECT_EQ(r[0]["children"][2]["kind"], 14);
    const json &body = r[1]["children"];
    ASSERT_EQ(body.size(), 3u) << body;
    EXPECT_EQ(body[0]["name"], "T1");
    EXPECT_EQ(body[1]["name"], "Q[a]");
    const json &proof = body[0]["children"];
    ASSERT_EQ(proof.size(), 1u);
    EXPECT_EQ(proof[0]["name"], "proof");
    // The steps, the let's variable first.
    ASSERT_EQ(proof[0]["children"].size(), 3u) << proof;
    // The outline prints the parsed step, not the source: "let y be T" comes back with "being".
    EXPECT_EQ(proof[0]["children"][0]["detail"], "let y being T");
    EXPECT_EQ(proof[0]["children"][1]["name"], "H");
    EXPECT_EQ(proof[0]["children"][1]["detail"], "assume P[y]");
    EXPECT_EQ(proof[0]["children"][2]["detail"], "thus Q[y]");
    // Ranges nest: the proof inside T1's statement.
    EXPECT_EQ(body[0]["range"]["start"], at("T1"));
    // The statement's range takes in its proof and ends after "end", before the semicolon.
    EXPECT_EQ(body[0]["range"]["end"], at("end;", 0, 3));
    EXPECT_EQ(proof[0]["range"]["start"], at("proof"));
}

TEST_F(Nav, CompletionOfLabels)
{
    auto labels = [&](const std::string &edited, json where) {
        // A change without a range replaces the whole document. It is sent ahead of the request,
        // so the completion is answered on the edited text.
        s.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                            {"contentChanges", {{{"text", edited}}}}});
        json items = ask("textDocument/completion", pos(where));
        std::vector<std::string> v;
        for (const json &i : items)
            v.push_back(i["label"]);
        // Sorting makes this a check of which labels are offered, not of their order.
        std::sort(v.begin(), v.end());
        return v;
    };
    using V = std::vector<std::string>;
    // After "by" at the end: the labels of the body and the environ, not
    // those of the closed proof.
    std::string t = text + "  ;Q[a] by ";
    // The text ends in a line feed, so the number of line feeds, 14, is also the index of the
    // appended line. "  ;Q[a] by " is 11 characters long, which puts the cursor at its end; "T1,
    // A" adds 5 for the next case, where T1 is still expected although "A" has been typed.
    long last = std::count(t.begin(), t.end(), '\n');
    EXPECT_EQ(labels(t, Session::at(last, 11)), (V{"A1", "A2", "T1"}));
    // After a comma, with the start of a label typed.
    EXPECT_EQ(labels(text + "  ;Q[a] by T1, A", Session::at(last, 16)), (V{"A1", "A2", "T1"}));
    // Inside the proof, after "by A1, ": H is visible there, and T1, whose
    // proof it is, cannot be cited.
    EXPECT_EQ(labels(text, at("_PREVIOUS")), (V{"A1", "A2", "H"}));
    // Not in a sentence.
    EXPECT_TRUE(labels(text, at("P[b]", 0, 2)).empty());
}

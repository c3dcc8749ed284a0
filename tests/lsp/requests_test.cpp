// The requests beyond navigation: past a syntax error, inlay hints, hovers
// in Markdown and on now reasonings, quick fixes, rename, highlights,
// folding, selection ranges, semantic tokens, workspace symbols, pulled
// diagnostics and completion's order.
#include "session.h"

#include <filesystem>
#include <set>
#include <unistd.h>



namespace
{

// The document the tests open under this URI exists only in the session; the workspace symbol test
// relies on that to tell open text from files on disk.
const std::string uri = "file:///req.quor";

// The position of the nth occurrence of needle in text, plus delta.
json where(const std::string &text, const std::string &needle, int nth = 0, long delta = 0)
{
    size_t p = text.find(needle);
    // The loop stops at a miss because npos + 1 wraps to 0, and the search would then start over
    // and return a wrong occurrence.
    for (int i = 0; i < nth && p != std::string::npos; i++)
        p = text.find(needle, p + 1);
    EXPECT_NE(p, std::string::npos) << needle;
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

long byteat(const std::string &text, const json &pos)
{
    // Protocol positions count UTF-16 units, while std::string counts bytes, so the position goes
    // through a TextIndex. The index is built from the text passed in, which must be the one the
    // position refers to.
    return face::TextIndex(text).offset({pos["line"], pos["character"]});
}

// The text with a WorkspaceEdit's edits of uri made.
std::string applied(std::string text, const json &edit)
{
    // All offsets are worked out against the unedited text before anything is replaced, since the
    // ranges of a WorkspaceEdit refer to that text. Edits for other URIs are ignored.
    std::vector<std::tuple<long, long, std::string>> edits;
    for (const json &e : edit["changes"][uri])
        edits.emplace_back(byteat(text, e["range"]["start"]), byteat(text, e["range"]["end"]),
                           e["newText"]);
    // Later edits go first, so a replacement that changes the length can't move the offsets still
    // to be used. Renaming B to Bee adds two bytes at each place; from front to back, the second
    // edit would land two bytes early.
    std::sort(edits.begin(), edits.end(), [](auto &a, auto &b) { return std::get<0>(a) > std::get<0>(b); });
    for (auto &[a, b, t] : edits)
        text.replace(a, b - a, t);
    return text;
}

// Unlike a fixture with a SetUp, this one leaves the opening to start(), because the tests differ
// in text, client capabilities and initialization options. A test must call start(), or set text
// and open it itself, before pos(), which searches the stored text.
struct Requests : ::testing::Test {
    Session s;
    std::string text;
    void start(const std::string &t, json caps = json::object(), json init = json::object())
    {
        text = t;
        int id = s.request("initialize", {{"processId", nullptr},
                                          {"capabilities", caps},
                                          {"initializationOptions", init}});
        s.notify("initialized", json::object());
        s.open(uri, text);
        s.server.run();
        ASSERT_TRUE(s.result(id).is_object());
    }
    json ask(const std::string &method, json params)
    {
        // Adds the document to the parameters, so callers pass only what is special to their
        // method.
        params["textDocument"] = Session::doc(uri);
        int id = s.request(method, params);
        s.server.run();
        return s.result(id);
    }
    json pos(const std::string &needle, int nth = 0, long delta = 0)
    {
        return {{"position", where(text, needle, nth, delta)}};
    }
};

// The one error is the "and" in the first statement of the body, where the language wants "&". The
// labels, the proof and the citation after it are sound, so whatever goes missing there was lost
// in recovery.
const std::string broken = "environ\n"
                           "  A1: for x being T holds P[x] & Q[x];\n"
                           "  given a being T\n"
                           "begin\n"
                           "  P[a] and Q[a] by A1;\n"
                           "  T1: for y being T holds Q[y]\n"
                           "  proof\n"
                           "    let z be T;\n"
                           "    thus Q[z] by A1\n"
                           "  end;\n"
                           "  Q[a] by T1\n";

// A syntax error in the middle: everything after it is known.
TEST_F(Requests, PastASyntaxError)
{
    start(broken);
    json d = s.diagnostics(uri)["diagnostics"];
    // Exactly one diagnostic: the parser must not report follow-on errors for the text after the
    // bad statement.
    ASSERT_EQ(d.size(), 1u) << d;
    EXPECT_EQ(d[0]["code"], 0);
    json def = ask("textDocument/definition", pos("T1", 1));
    EXPECT_EQ(def["range"]["start"], where(text, "T1"));
    // The request has no context, and the declaration is counted along with the single use.
    EXPECT_EQ(ask("textDocument/references", pos("T1")).size(), 2u);
    std::string h = ask("textDocument/hover", pos("thus"))["contents"]["value"];
    EXPECT_NE(h.find("thesis: Q[z]"), std::string::npos) << h;
    json outline = ask("textDocument/documentSymbol", json::object());
    ASSERT_EQ(outline.size(), 2u);
    // The first child of the body is T1, so the statement with the error leaves no entry of its
    // own in the outline.
    EXPECT_EQ(outline[1]["children"][0]["name"], "T1");
    json hints = ask("textDocument/inlayHint", {{"range", {{"start", Session::at(0, 0)}, {"end", Session::at(99, 0)}}}});
    ASSERT_FALSE(hints.empty());
}

TEST_F(Requests, InlayHintsAfterEachStep)
{
    // The claim "P[a] implies P[a] & Q[a]" is cut after exactly 12 characters, "P[a] implies", and
    // gets three dots. What remains after the assumption, "P[a] & Q[a]", has 11 and is shown
    // whole.
    start("environ\n  given a being T;\n  A: Q[a]\nbegin\n  P[a] implies P[a] & Q[a]\n  proof\n"
          "    assume H: P[a];\n    thus P[a] by H;\n    thus Q[a] by A\n  end\n",
          json::object(), {{"thesisLength", 12}});
    json hints = ask("textDocument/inlayHint", {{"range", {{"start", Session::at(0, 0)}, {"end", Session::at(99, 0)}}}});
    std::vector<std::string> labels;
    for (const json &h : hints)
        labels.push_back(h["label"]);
    // at "proof", after the assumption, after the first conclusion; after
    // the last step of the finished proof, nothing; cut at 12 characters
    EXPECT_EQ(labels, (std::vector<std::string>{"thesis: P[a] implies...", "thesis: P[a] & Q[a]",
                                                "thesis: Q[a]"}));
    // the hint after a step stands after its ';'
    ASSERT_EQ(hints.size(), 3u);
    EXPECT_EQ(hints[1]["position"], where(text, "H: P[a];", 0, 8));
    // the length as the client's settings change it
    s.notify("workspace/didChangeConfiguration", {{"settings", {{"quorliand", {{"thesisLength", 8}}}}}});
    hints = ask("textDocument/inlayHint", {{"range", {{"start", Session::at(0, 0)}, {"end", Session::at(99, 0)}}}});
    // The new limit holds for the next request without reopening the document: 8 characters of the
    // same claim are "P[a] imp". The setting sits in a named section here, but directly in the
    // initialization options.
    EXPECT_EQ(hints[0]["label"], "thesis: P[a] imp...");
}

TEST_F(Requests, HoverMarkdownAndNowReasonings)
{
    start("environ\n  A1: for x being T holds P[x]\nbegin\n  N: now\n    let y be T;\n"
          "    thus P[y] by A1\n  end;\n  T: P[z] & P[z] proof thus P[z] by N; end\n",
          {{"textDocument", {{"hover", {{"contentFormat", {"markdown"}}}}}}});
    // a fence begins its own line
    std::string v = ask("textDocument/hover", pos("thus", 1))["contents"]["value"];
    // Backticks after other text on the same line would be read as inline code, not as a block.
    EXPECT_NE(v.find("thesis:\n```\n"), std::string::npos) << v;
    // the label of a now: what it proves
    v = ask("textDocument/hover", pos("N", 1))["contents"]["value"];
    // A now has no claim written beside its label. The statement is put together from its steps:
    // "let y be T" gives the quantifier and "thus P[y]" the body.
    EXPECT_NE(v.find("N: for y being T holds P[y]"), std::string::npos) << v;
    // inside the now, what it proves in the place of a thesis
    v = ask("textDocument/hover", pos("thus"))["contents"]["value"];
    EXPECT_NE(v.find("proves:\n```\nfor y being T holds P[y]"), std::string::npos) << v;
}

// Each quick fix, applied, gives the text it should, and the server offers
// it only because the error it is for goes away.
TEST(QuickFixes, EachRemovesItsError)
{
    struct Case {
        const char *name;
        const char *text;
        const char *at; // where the error is
        int code;
        const char *fixed;
    };
    // In each case the error's place and the edit's place may differ: the missing "end" is
    // reported at "proof" but inserted after the last step that belongs to it. The two _PREVIOUS
    // cases differ in the step before: one with a label is cited by it, one without first receives
    // a new label, L1, so that fix makes two edits.
    const Case cases[] = {
        {"and", "environ\n  A: P[] & Q[]\nbegin\n  P[] and Q[] by A\n", "and", 0,
         "environ\n  A: P[] & Q[]\nbegin\n  P[] & Q[] by A\n"},
        {"quantified operand", "environ\n  A: P[] implies ex x being T st Q[x]\nbegin\n", "ex", 0,
         "environ\n  A: P[] implies (ex x being T st Q[x])\nbegin\n"},
        {"missing end", "environ\n  given a being T\nbegin\n  P[a] implies P[a]\n  proof\n    assume H: P[a];\n"
                        "    thus P[a] by H;\n  P[a] implies P[a];\n",
         "proof", 41,
         "environ\n  given a being T\nbegin\n  P[a] implies P[a]\n  proof\n    assume H: P[a];\n"
         "    thus P[a] by H;\n  end;\n  P[a] implies P[a];\n"},
        {"_PREVIOUS by its label", "environ\n  A: P[]\nbegin\n  B: P[] by A;\n  now thus P[] by _PREVIOUS end\n",
         "_PREVIOUS", 77, "environ\n  A: P[]\nbegin\n  B: P[] by A;\n  now thus P[] by B end\n"},
        {"_PREVIOUS with a new label", "environ\n  A: P[]\nbegin\n  P[] by A;\n  now thus P[] by _PREVIOUS end\n",
         "_PREVIOUS", 77, "environ\n  A: P[]\nbegin\n  L1: P[] by A;\n  now thus P[] by L1 end\n"},
        {"nearest label", "environ\n  Axiom1: P[]\nbegin\n  P[] by Axiom2\n", "Axiom2", 71,
         "environ\n  Axiom1: P[]\nbegin\n  P[] by Axiom1\n"},
        {"line end after a last comment", "environ\nbegin\n== the end", "==", 0,
         "environ\nbegin\n== the end\n"},
    };
    for (const Case &c : cases) {
        // A new session for each case, as every text is opened under the same URI.
        Session s;
        s.initialize();
        std::string text = c.text;
        s.open(uri, text);
        s.server.run();
        json d = s.diagnostics(uri)["diagnostics"];
        json at = where(text, c.at);
        // The client sends an empty range at the error together with the diagnostics it was given,
        // as an editor does with the cursor there.
        int id = s.request("textDocument/codeAction",
                           {{"textDocument", Session::doc(uri)},
                            {"range", {{"start", at}, {"end", at}}},
                            {"context", {{"diagnostics", d}}}});
        s.server.run();
        json actions = s.result(id);
        ASSERT_FALSE(actions.empty()) << c.name << ": " << d;
        EXPECT_EQ(actions[0]["kind"], "quickfix") << c.name;
        EXPECT_EQ(actions[0]["diagnostics"][0]["code"], c.code) << c.name;
        // Only the first action is applied, so the expected fix must also be the first one
        // offered. Comparing the whole text shows that nothing else was touched.
        EXPECT_EQ(applied(text, actions[0]["edit"]), c.fixed) << c.name;
    }
}

TEST_F(Requests, RenameHighlightsFoldingSelection)
{
    start("environ\n  reserve x for T;\n  A1: for x holds P[x];\n  given a being T\nbegin\n"
          "  B: P[a] by A1;\n  C: P[a] by B;\n  P[a] by B, C\n");
    // The rename starts from a use, not the declaration, and must still reach all three places.
    // The server only returns edits and the document stays as opened, so the later searches for
    // "B" remain valid.
    json edit = ask("textDocument/rename", {{"position", where(text, "B", 1)}, {"newName", "Bee"}});
    EXPECT_EQ(applied(text, edit),
              "environ\n  reserve x for T;\n  A1: for x holds P[x];\n  given a being T\nbegin\n"
              "  Bee: P[a] by A1;\n  C: P[a] by Bee;\n  P[a] by Bee, C\n");
    // a name in use there is refused, and so is a keyword
    int id = s.request("textDocument/rename", {{"textDocument", Session::doc(uri)},
                                               {"position", where(text, "B", 1)},
                                               {"newName", "C"}});
    id = s.request("textDocument/rename", {{"textDocument", Session::doc(uri)},
                                           {"position", where(text, "B", 1)},
                                           {"newName", "proof"}});
    s.server.run();
    // Both renames are answered in one run. Only the second id is kept, and the first is the one
    // before it, as the session numbers its requests in sequence.
    EXPECT_EQ(s.errorcode(id - 1), -32803);
    EXPECT_EQ(s.errorcode(id), -32803);
    // the reserved name: the variable it gives a type to, and its use
    json refs = ask("textDocument/references", pos("x", 0));
    // The three are the x in the reservation, the x bound by "for" in A1, and the one in P[x].
    EXPECT_EQ(refs.size(), 3u) << refs;
    json hl = ask("textDocument/documentHighlight", pos("B", 2));
    EXPECT_EQ(hl.size(), 3u) << hl;
    json folds = ask("textDocument/foldingRange", json::object());
    // The body has no proof here, and its own four statement and heading lines give no fold.
    ASSERT_EQ(folds.size(), 1u) << folds; // the environ
    EXPECT_EQ(folds[0]["startLine"], 0);
    json sel = ask("textDocument/selectionRange", {{"positions", {where(text, "A1", 1, 1)}}});
    // The innermost range is the label under the cursor, and its parent is what the editor widens
    // the selection to.
    EXPECT_EQ(sel[0]["range"]["start"], where(text, "A1", 1));
    EXPECT_TRUE(sel[0]["parent"].is_object());
}

// The full tokens, and a delta that turns them into the new ones.
TEST_F(Requests, SemanticTokensAndTheirDelta)
{
    start("environ\n  A1: for x being T holds P[x] == note\nbegin\n  P[c] by A1\n");
    // The first message the server sent is the answer to initialize. Token types arrive as indexes
    // into this list, so the test reads names from it and doesn't depend on the order of the
    // legend.
    json legend = s.out[0]["result"]["capabilities"]["semanticTokensProvider"]["legend"]["tokenTypes"];
    json full = ask("textDocument/semanticTokens/full", json::object());
    std::vector<uint32_t> data = full["data"];
    ASSERT_EQ(data.size() % 5, 0u);
    // the kind of each token, in order
    std::vector<std::string> kinds;
    // A token takes five integers in the protocol, and the fourth is its type. Brackets and colons
    // yield no token; the bound x is a parameter, while c, bound nowhere, is a variable.
    for (size_t i = 0; i < data.size(); i += 5)
        kinds.push_back(legend[data[i + 3]]);
    EXPECT_EQ(kinds, (std::vector<std::string>{"keyword", "label", "keyword", "parameter", "keyword",
                                               "type", "keyword", "function", "parameter", "comment",
                                               "keyword", "function", "variable", "keyword", "label"}));
    s.notify("textDocument/didChange",
             {{"textDocument", {{"uri", uri}, {"version", 2}}},
              {"contentChanges", {{{"range", {{"start", Session::at(3, 2)}, {"end", Session::at(3, 2)}}},
                                   {"text", "Q[c];\n  "}}}}});
    json delta = ask("textDocument/semanticTokens/full/delta", {{"previousResultId", full["resultId"]}});
    json again = ask("textDocument/semanticTokens/full", json::object());
    std::vector<uint32_t> now = again["data"];
    for (const json &e : delta["edits"]) {
        std::vector<uint32_t> put = e["data"];
        // Start and count are in integers of the flat array, not in tokens, so they apply to the
        // vector directly. The result must equal a full answer asked for on the same text.
        size_t at = e["start"], n = e["deleteCount"];
        data.erase(data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
        data.insert(data.begin() + static_cast<long>(at), put.begin(), put.end());
    }
    EXPECT_EQ(data, now);
}

TEST_F(Requests, WorkspaceSymbolsPulledDiagnosticsCompletion)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs side by side from sharing, and then deleting, one directory.
    fs::path dir = fs::temp_directory_path() / ("quor-ws-" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        // The inner block closes the stream, so the content is on disk before the server looks for
        // it.
        std::ofstream f(dir / "other.quor");
        f << "environ\n  Lemma7: P[]\nbegin\n";
    }
    // Set by hand because start() has no way to pass workspace folders, and pos() needs the text
    // below.
    text = "environ\n  Lemma1: P[];\n  Lemma2: Q[]\nbegin\n  P[] by Lemma1; == by \n  Q[] by \n";
    int id = s.request("initialize", {{"processId", nullptr},
                                      {"capabilities", json::object()},
                                      {"workspaceFolders", {{{"uri", "file://" + dir.string()}, {"name", "w"}}}}});
    s.notify("initialized", json::object());
    s.open(uri, text);
    s.server.run();
    s.result(id);
    int q = s.request("workspace/symbol", {{"query", "lemma"}});
    s.server.run();
    std::set<std::string> names;
    for (const json &x : s.result(q))
        names.insert(x["name"]);
    // The query is in lower case and still matches. Lemma1 and Lemma2 come from the open document,
    // which is outside the folder, and Lemma7 from the file that was never opened.
    EXPECT_EQ(names, (std::set<std::string>{"Lemma1", "Lemma2", "Lemma7"}));
    fs::remove_all(dir);
    json pulled = ask("textDocument/diagnostic", json::object());
    EXPECT_EQ(pulled["kind"], "full");
    // A client that pulls diagnostics must get the same list as one that waits for them to be
    // published.
    EXPECT_EQ(pulled["items"], s.diagnostics(uri)["diagnostics"]);
    // nearest first; nothing inside a comment
    json items = ask("textDocument/completion", pos("by \n", 1, 3));
    ASSERT_EQ(items.size(), 2u) << items;
    EXPECT_EQ(items[0]["label"], "Lemma2");
    // Clients sort by sortText, so the nearer label needs the smaller key or the order of the list
    // would be lost.
    EXPECT_LT(items[0]["sortText"].get<std::string>(), items[1]["sortText"].get<std::string>());
    EXPECT_TRUE(ask("textDocument/completion", pos("== by", 0, 6)).empty());
}

// Neovim shows no related information, though it declares it: the
// explanations go into the message; an initialization option says so for
// any client.
TEST(Explanations, InTheMessageForClientsThatHideThem)
{
    // A states P[], from which Q[] does not follow, so the step is reported and there is an
    // explanation to place.
    const std::string text = "environ\n  A: P[]\nbegin\n  Q[] by A\n";
    // In both rounds the client declares support for related information, so the client's name in
    // one and the option in the other must each be enough to override that.
    for (int way = 0; way < 2; way++) {
        Session s;
        json params = {{"processId", nullptr},
                       {"capabilities", {{"textDocument", {{"publishDiagnostics", {{"relatedInformation", true}}}}}}}};
        if (way == 0)
            params["clientInfo"] = {{"name", "Neovim"}, {"version", "0.7.2"}};
        else
            params["initializationOptions"] = {{"explanationsInMessage", true}};
        s.request("initialize", params);
        s.open(uri, text);
        s.server.run();
        json d = s.diagnostics(uri)["diagnostics"][0];
        EXPECT_FALSE(d.contains("relatedInformation")) << d;
        EXPECT_NE(d["message"].get<std::string>().find("\nin the case where"), std::string::npos) << d;
    }
}

} // namespace

// Diagnostics: one per error the listing shows, at the core's source range,
// exact in both encodings.
#include "session.h"

#include <quorliand/check.h>

#include <filesystem>

using namespace quor;

namespace fs = std::filesystem;

namespace
{

// Every case input and example text.
std::vector<fs::path> texts()
{
    std::vector<fs::path> v;
    for (const auto &e : fs::recursive_directory_iterator(QUOR_SOURCE_DIR "/tests/cases"))
        if (e.path().extension() == ".in")
            v.push_back(e.path());
    for (const auto &e : fs::directory_iterator(QUOR_SOURCE_DIR "/examples"))
        if (e.path().extension() == ".txt")
            v.push_back(e.path());
    std::sort(v.begin(), v.end());
    return v;
}

// The listing's column of the character'th byte of a line: tabs to the next
// multiple of 8, every other byte one column, from 1.
long listingcolumn(const std::string &line, long character)
{
    long col = 0;
    for (long i = 0; i < character && i < static_cast<long>(line.size()); i++)
        col = line[i] == '\t' ? 8 * (col / 8 + 1) : col + 1;
    return col + 1;
}

std::vector<std::string> splitlines(const std::string &t)
{
    std::vector<std::string> v(1);
    for (char c : t)
        if (c == '\n')
            v.emplace_back();
        else
            v.back() += c;
    return v;
}

} // namespace

// Over every case file and example: the diagnostics say what the listing
// says, where it says it (in UTF-8, so that the listing's byte columns can
// be compared).
TEST(Diagnostics, EveryTextAsTheListingShowsIt)
{
    Session s;
    s.initialize({{"general", {{"positionEncodings", {"utf-8"}}}},
                  {"textDocument", {{"publishDiagnostics", {{"relatedInformation", true}}}}}});
    size_t checked = 0;
    for (const fs::path &p : texts()) {
        std::string text = readfile(p);
        // Case inputs that are not UTF-8 are read with their stray bytes
        // replaced, which moves columns: those are covered elsewhere.
        if (!face::validutf8(text))
            continue;
        std::string uri = "file://" + p.string();
        s.open(uri, text);
        s.server.run();
        // the server checks tolerantly: past a syntax error, as --keep-going
        CheckOptions tolerant;
        tolerant.tolerant = true;
        CheckResult want = checktext(text, tolerant);
        json got = s.diagnostics(uri)["diagnostics"];
        // the errors, then the warnings
        ASSERT_EQ(got.size(), want.diagnostics.size() + want.warnings.size()) << p;
        for (size_t i = want.diagnostics.size(); i < got.size(); i++)
            EXPECT_EQ(got[i]["severity"], 2) << p;
        got.erase(got.begin() + static_cast<long>(want.diagnostics.size()), got.end());
        std::vector<std::string> lines = splitlines(text);
        for (size_t i = 0; i < got.size(); i++) {
            const CheckDiagnostic &w = want.diagnostics[i];
            const json &g = got[i];
            std::string where = p.string() + ":" + std::to_string(w.line);
            EXPECT_EQ(g["message"], w.message) << where;
            EXPECT_EQ(g["code"], w.number) << where;
            EXPECT_EQ(g["severity"], 1) << where;
            EXPECT_EQ(g["source"], "quorliand") << where;
            std::vector<std::string> rel;
            for (const json &r : g.value("relatedInformation", json::array()))
                rel.push_back(r["message"]);
            // The follow-up lines, then the explanations, at the error; then
            // the other places it concerns, each at its own range.
            std::vector<std::string> wantrel = w.related;
            wantrel.insert(wantrel.end(), w.notes.begin(), w.notes.end());
            size_t here = wantrel.size();
            for (const CheckLocation &l : w.locations)
                wantrel.push_back(l.message);
            EXPECT_EQ(rel, wantrel) << where;
            json related = g.value("relatedInformation", json::array());
            for (size_t k = 0; k < related.size(); k++)
                EXPECT_EQ(related[k]["location"]["range"],
                          k < here ? g["range"] : related[k]["location"]["range"])
                    << where;
            for (size_t k = here; k < related.size(); k++) {
                const SourceRange &lr = w.locations[k - here].range;
                const json &got = related[k]["location"]["range"]["start"];
                EXPECT_EQ(face::TextIndex(text).byteoffset({got["line"], got["character"]}),
                          lr.start)
                    << where;
            }
            long l0 = g["range"]["start"]["line"], c0 = g["range"]["start"]["character"];
            long l1 = g["range"]["end"]["line"];
            if (w.number == 99) {
                // "Not accepted": the statement, which starts on or before
                // the marked line (the line of its `by`, or of the token
                // after it) and is not empty.
                EXPECT_LE(l0, w.line - 1) << where;
                EXPECT_TRUE(l1 > l0 || g["range"]["end"]["character"] > c0) << where;
            } else if (w.line - 1 < static_cast<long>(lines.size())) {
                EXPECT_EQ(l0, w.line - 1) << where;
                EXPECT_EQ(listingcolumn(lines[l0], c0), w.column) << where;
            }
        }
        s.notify("textDocument/didClose", {{"textDocument", Session::doc(uri)}});
        checked++;
    }
    EXPECT_GT(checked, 50u);
}

// Tabs and characters of more than one byte before an error: the column in
// UTF-16 units and in bytes.
TEST(Diagnostics, PositionsInBothEncodings)
{
    const std::string text = "environ\n\tA1: P[]\nbegin\n\tQ[] by A1; == \xE2\x9C\x93\n"
                             "\tP[] by A1; \xC3\xA9 P[] by A1\n";
    struct Case {
        const char *enc;
        long start, end; // of the syntax error at the e with acute accent, line 4
    };
    for (const Case &c : {Case{"utf-16", 12, 13}, Case{"utf-8", 12, 14}}) {
        Session s;
        s.initialize({{"general", {{"positionEncodings", {c.enc}}}}});
        s.open("file:///u", text);
        s.server.run();
        json d = s.diagnostics("file:///u")["diagnostics"];
        ASSERT_EQ(d.size(), 2u) << c.enc;
        EXPECT_EQ(d[0]["code"], 99);
        EXPECT_EQ(d[0]["range"]["end"]["line"], 3);
        EXPECT_EQ(d[1]["range"]["start"], Session::at(4, c.start)) << c.enc;
        EXPECT_EQ(d[1]["range"]["end"], Session::at(4, c.end)) << c.enc;
        // Without related information from the client, the explanations
        // join the message; the check goes on past the error, so there is
        // no line saying it stopped.
        std::string m = d[1]["message"];
        EXPECT_EQ(m.rfind("Syntax error near this point\nexpected ", 0), 0u) << m;
        EXPECT_EQ(m.find("abandoned"), std::string::npos) << m;
    }
}

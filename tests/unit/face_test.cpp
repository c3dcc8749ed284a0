// The faces' shared library: positions for tools over any bytes, and the
// JSON form of a result.
#include "face/resultjson.h"
#include "face/textpos.h"
#include "face/justification.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace quor;

namespace
{

using face::LinePos;
using face::TextIndex;

// One row of the position table: a text, a byte offset into it and the place expected in each of
// three units. Lines and characters count from zero.
struct Pos {
    const char *what;
    std::string text;
    long offset;
    // The table fills these by position, so their order matters: UTF-16 units, then bytes, then
    // display columns. They differ only where the text has a tab or a character of several bytes.
    LinePos utf16, bytes, display;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Pos.
// Without it a failing row would be printed as raw bytes instead of by its name.
void PrintTo(const Pos &p, std::ostream *os)
{
    *os << p.what;
}

class Positions : public ::testing::TestWithParam<Pos>
{
};

TEST_P(Positions, EachUnit)
{
    const Pos &p = GetParam();
    TextIndex index(p.text);
    // All three units are asked of one index, and line and character are compared separately
    // below, so a failure tells which unit and which half of the position is off.
    LinePos u = index.utf16(p.offset), b = index.bytes(p.offset), d = index.display(p.offset);
    EXPECT_EQ(u.line, p.utf16.line);
    EXPECT_EQ(u.character, p.utf16.character);
    EXPECT_EQ(b.line, p.bytes.line);
    EXPECT_EQ(b.character, p.bytes.character);
    EXPECT_EQ(d.line, p.display.line);
    EXPECT_EQ(d.character, p.display.character);
}

// Tab stops are 8 columns apart on display: in "\tx\ty" the first tab ends at 8, x at 9 and the
// second tab at 16. An offset inside a well-formed character falls back to its start in every
// unit, bytes included, while each byte of a malformed sequence counts as a character of its own.
// Offsets outside the text are taken to its nearest end.
INSTANTIATE_TEST_SUITE_P(
    Texts, Positions,
    ::testing::Values(
        Pos{"start", "abc", 0, {0, 0}, {0, 0}, {0, 0}},
        Pos{"ascii", "abc\ndef", 6, {1, 2}, {1, 2}, {1, 2}},
        Pos{"at a line end", "abc\ndef", 3, {0, 3}, {0, 3}, {0, 3}},
        Pos{"after a line end", "abc\n", 4, {1, 0}, {1, 0}, {1, 0}},
        Pos{"cr is a character", "a\r\nb", 2, {0, 2}, {0, 2}, {0, 2}},
        Pos{"tabs", "\tx\ty", 3, {0, 3}, {0, 3}, {0, 16}},
        Pos{"tab after text", "abc\tx", 4, {0, 4}, {0, 4}, {0, 8}},
        Pos{"two-byte", "\xC3\xA9x", 2, {0, 1}, {0, 2}, {0, 1}},
        Pos{"three-byte", "\xE2\x82\xACx", 3, {0, 1}, {0, 3}, {0, 1}},
        Pos{"four-byte: a surrogate pair", "\xF0\x9F\x98\x80x", 4, {0, 2}, {0, 4}, {0, 1}},
        Pos{"inside a character", "a\xF0\x9F\x98\x80x", 3, {0, 1}, {0, 1}, {0, 1}},
        Pos{"stray continuation bytes", "\x80\x80x", 2, {0, 2}, {0, 2}, {0, 2}},
        Pos{"bad lead bytes", "\xFF\xC0\xAFx", 3, {0, 3}, {0, 3}, {0, 3}},
        Pos{"truncated sequence", "\xE2\x82x", 2, {0, 2}, {0, 2}, {0, 2}},
        Pos{"truncated at the end", "a\xF0\x9F", 3, {0, 3}, {0, 3}, {0, 3}},
        Pos{"overlong three-byte", "\xE0\x80\xAFx", 3, {0, 3}, {0, 3}, {0, 3}},
        Pos{"surrogate code point", "\xED\xA0\x80x", 3, {0, 3}, {0, 3}, {0, 3}},
        Pos{"past U+10FFFF", "\xF4\x90\x80\x80x", 4, {0, 4}, {0, 4}, {0, 4}},
        Pos{"NUL bytes", std::string("a\0b", 3), 2, {0, 2}, {0, 2}, {0, 2}},
        Pos{"past the end", "ab\nc", 99, {1, 1}, {1, 1}, {1, 1}},
        Pos{"before the start", "ab", -5, {0, 0}, {0, 0}, {0, 0}},
        Pos{"empty text", "", 0, {0, 0}, {0, 0}, {0, 0}}),
    [](const ::testing::TestParamInfo<Pos> &i) {
        std::string n;
        // GoogleTest takes only letters, digits and underscores in a test name, and names must be
        // unique: "four-byte: a surrogate pair" becomes "four_byte__a_surrogate_pair", so two rows
        // may not differ in punctuation alone. The cast is needed because isalnum is undefined for
        // negative char values.
        for (const char *c = i.param.what; *c != '\0'; c++)
            n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return n;
    });

// offset() undoes utf16() at every character start, and takes positions
// beyond a line or the text to their end.
TEST(TextIndex, OffsetInvertsUtf16)
{
    std::string text = "a\xC3\xA9\t\xF0\x9F\x98\x80\xFF z\r\n\nx\xE2\x82\xAC";
    TextIndex index(text);
    // The bound is inclusive so that the end of the text is tried too. There nothing is left to
    // measure, and the fixed step of 1 ends the loop.
    for (long o = 0; o <= static_cast<long>(text.size());) {
        EXPECT_EQ(index.offset(index.utf16(o)), o) << o;
        o += o < static_cast<long>(text.size()) ? face::charlength(std::string_view(text).substr(o))
                                                : 1;
    }
    EXPECT_EQ(index.lines(), 3);
    EXPECT_EQ(index.offset({0, 99}), 12); // the '\n' of the first line
    // The second line is empty, so any character on it falls back to its own '\n' at 13 and does
    // not run on into the third line.
    EXPECT_EQ(index.offset({1, 5}), 13);
    // A line past the last gives the end of the text, and a negative line gives 0 whatever its
    // character.
    EXPECT_EQ(index.offset({7, 0}), static_cast<long>(text.size()));
    EXPECT_EQ(index.offset({-1, 3}), 0);
    // the middle of a surrogate pair is the pair's end
    EXPECT_EQ(index.offset({0, 5}), 8);
}

TEST(Utf8, ValidityAndReplacement)
{
    EXPECT_TRUE(face::validutf8("plain \xC3\xA9 \xF0\x9F\x98\x80"));
    EXPECT_FALSE(face::validutf8("a\xFF"));
    EXPECT_FALSE(face::validutf8("\xC3"));
    // These three bytes would decode to U+DFFF, a surrogate, which UTF-8 does not allow even
    // though the lead and continuation bytes have the right shape.
    EXPECT_FALSE(face::validutf8("\xED\xBF\xBF"));
    EXPECT_EQ(face::utf8("ok \xC3\xA9"), "ok \xC3\xA9");
    // each bad byte becomes one U+FFFD
    EXPECT_EQ(face::utf8("a\xE2\x82z\xFF"), "a\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD");
}

TEST(Base64, Rfc4648Vectors)
{
    // Paired by index with the outputs below. The lengths 0 to 6 go twice through the remainders
    // modulo 3, so no padding, "==" and "=" all occur.
    const char *in[] = {"", "f", "fo", "foo", "foob", "fooba", "foobar"};
    const char *out[] = {"", "Zg==", "Zm8=", "Zm9v", "Zm9vYg==", "Zm9vYmE=", "Zm9vYmFy"};
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(face::base64(in[i]), out[i]);
    // The length is given because the NUL would otherwise end the string. The bits regroup as 63,
    // 48, 3 and 62, which reaches both '/' and '+', the two symbols that are not letters or
    // digits.
    EXPECT_EQ(face::base64(std::string("\xFF\x00\xFE", 3)), "/wD+");
}

// A hand-made result: every field of the form, positions in UTF-16 units.
TEST(ResultJson, EveryField)
{
    std::string text = "environ\n\xC3\xA9\tA: P[] by X;\n";
    CheckResult r;
    r.status = CHECK_SORRY;
    r.listing = "the listing\n";
    CheckDiagnostic d;
    d.line = 2;
    d.column = 18;
    d.number = 140;
    d.message = "Undeclared label";
    d.related = {"a follow-up"};
    d.notes = {"a note"};
    d.range = {22, 23}; // the X
    r.diagnostics.push_back(d);
    // The copy differs from the error only in its range, so the severity checked below has to come
    // from the list a diagnostic is in.
    CheckDiagnostic w = d;
    w.range = {11, 15};
    r.warnings.push_back(w);
    r.theses.push_back({{8, 10}, "P[]"});

    nlohmann::json f = face::filejson("t.txt", text, r);
    EXPECT_EQ(f["file"], "t.txt");
    EXPECT_EQ(f["status"], 1);
    EXPECT_EQ(f["verdict"], "errors");
    EXPECT_EQ(f["listing"], "the listing\n");
    // Optional keys are left out, not written empty: the listing here is valid UTF-8 and no fault
    // is set.
    EXPECT_FALSE(f.contains("listingBase64"));
    EXPECT_FALSE(f.contains("fault"));
    ASSERT_EQ(f["diagnostics"].size(), 1u);
    const nlohmann::json &j = f["diagnostics"][0];
    EXPECT_EQ(j["line"], 2);
    EXPECT_EQ(j["column"], 18);
    EXPECT_EQ(j["number"], 140);
    EXPECT_EQ(j["message"], "Undeclared label");
    EXPECT_EQ(j["severity"], "error");
    EXPECT_EQ(j["start"], (nlohmann::json{{"offset", 22}, {"line", 1}, {"character", 13}}));
    EXPECT_EQ(j["end"], (nlohmann::json{{"offset", 23}, {"line", 1}, {"character", 14}}));
    EXPECT_EQ(j["related"], nlohmann::json::array({"a follow-up"}));
    EXPECT_EQ(j["notes"], nlohmann::json::array({"a note"}));
    EXPECT_EQ(f["warnings"][0]["severity"], "warning");
    EXPECT_EQ(f["warnings"][0]["start"]["character"], 2);
    EXPECT_EQ(f["theses"][0]["thesis"], "P[]");
    EXPECT_EQ(f["theses"][0]["end"]["character"], 1);

    nlohmann::json run = face::runjson(1, nlohmann::json::array({f}));
    EXPECT_EQ(run["version"], 1);
    EXPECT_EQ(run["status"], 1);
    EXPECT_EQ(run["files"][0], f);

    // written file by file, the same document byte for byte
    for (int n : {0, 1, 3}) {
        // No file, one and several cover the empty array, no separator and separators. The writer
        // learns the status only in close(), which fits the dump because nlohmann::json sorts its
        // keys and "files" comes before "status".
        nlohmann::json files = nlohmann::json::array();
        face::RunJsonWriter w;
        std::string s = w.open();
        for (int i = 0; i < n; i++) {
            nlohmann::json g = f;
            // Distinct names make a repeated or misplaced file show up in the comparison.
            g["file"] = "f" + std::to_string(i);
            files.push_back(g);
            s += w.file(g);
        }
        s += w.close(255);
        EXPECT_EQ(s, face::runjson(255, files).dump()) << n << " files";
    }
}

TEST(ResultJson, VerdictsAndFault)
{
    const std::pair<int, const char *> cases[] = {{CHECK_OK, "accepted"},
                                                  {CHECK_SORRY, "errors"},
                                                  {CHECK_FATAL, "stopped"},
                                                  {CHECK_NOMEM, "unfinished"}};
    for (auto [status, verdict] : cases) {
        CheckResult r;
        r.status = status;
        // The result holds nothing but its status, so the verdict follows from that alone:
        // "errors" is given even with no diagnostics.
        EXPECT_EQ(face::filejson("-", "", r)["verdict"], verdict);
    }
    CheckResult r;
    r.status = CHECK_NOMEM;
    r.fault = "memory exhausted";
    EXPECT_EQ(face::filejson("x", "", r)["fault"], "memory exhausted");
}

// A listing that is not UTF-8 (it copies the text's bytes) is given
// losslessly besides a readable copy, and the document still dumps.
TEST(ResultJson, BinaryListing)
{
    std::string text = "environ\n  A1: P[] == \xFF\xFE\nbegin\n  Q[] by A1\n";
    CheckResult r = checktext(text);
    nlohmann::json f = face::filejson("bin\xFF.txt", text, r);
    ASSERT_TRUE(f.contains("listingBase64"));
    EXPECT_EQ(f["listingBase64"], face::base64(r.listing));
    EXPECT_EQ(f["listing"], face::utf8(r.listing));
    // The file name gets the same replacement of bad bytes as the listing.
    EXPECT_EQ(f["file"], "bin\xEF\xBF\xBD.txt");
    // By default dump() throws on a string that is not UTF-8, so one string passed on unconverted
    // would fail here.
    EXPECT_NO_THROW((void)f.dump());
}

// Through the entry point: the range of a real error, after a character
// outside the BMP in a comment and a tab.
TEST(ResultJson, FromCheckText)
{
    std::string text = "== \xF0\x9F\x98\x80\nenviron\n  A1: P[]\nbegin\n\tQ[] by A2;\n";
    CheckResult r = checktext(text);
    nlohmann::json f = face::filejson("<stdin>", text, r);
    EXPECT_EQ(f["status"], r.status);
    EXPECT_EQ(f["listing"], r.listing);
    ASSERT_EQ(f["diagnostics"].size(), r.diagnostics.size());
    // Must come before the [0] below, since indexing a const JSON array out of range is undefined.
    ASSERT_FALSE(r.diagnostics.empty());
    const nlohmann::json &j = f["diagnostics"][0];
    EXPECT_EQ(j["line"], 5);
    long at = static_cast<long>(text.find("A2;"));
    // The tab counts as one unit here, not eight columns: tab, "Q[]", blank, "by" and blank make
    // 8. The four-byte character on the first line moves the byte offset but not this character
    // count.
    EXPECT_EQ(j["start"], (nlohmann::json{{"offset", at}, {"line", 4}, {"character", 8}}));
}

} // namespace

namespace
{

// Inside a justification being written, from the check's tokens: `|` marks
// the place, which the text does not hold.
TEST(Justification, FromTheTokens)
{
    // Each text needs exactly one `|`. The answer turns on whether a reference could still be
    // written or continued at that place: a comma keeps the list open, while a blank after a name,
    // a ';' or a second name without a comma closes it.
    const std::pair<const char *, bool> cases[] = {
        {"environ\n A1: P[]\nbegin\n P[] by |", true},
        {"environ\n A1: P[]\nbegin\n P[] by A1, |", true},
        {"environ\n A1: P[]\nbegin\n P[] by A|1", true},          // inside the name
        {"environ\n A1: P[]\nbegin\n P[] by A1|", true},          // at its end
        {"environ\n A1: P[]\nbegin\n P[] by A1 |", false},        // a name and a blank
        {"environ\n A1: P[]\nbegin\n P[] by A1; |", false},       // the statement ended
        {"environ\n A1: P[]\nbegin\n P[] by A1; == see by |", false}, // in a comment
        {"environ\n A1: P[]\nbegin\n P[] by == the axiom\n  A1, |", true},
        {"environ\n A1: P[]\nbegin\n P[] |by A1;", false},        // before the by
        {"environ\n A1: P[]\nbegin\n P[] b|y A1;", false},        // inside a keyword
        {"environ\n A1: P[]\nbegin\n P[] by A1, A1 A1, |", false},
        // past a syntax error that stopped the check: from the text
        {"environ\n A1: P[]\nbegin\n P[ by A1;\n Q[] by A1, |", true},
        {"environ\n A1: P[]\nbegin\n P[ by A1;\n Q[] by A1; == by |", false},
        {"environ\n A1: P[]\nbegin\n P[ by A1;\n Q[] == not by\n  |", false},
        {"environ\n A1: P[]\nbegin\n P[ by A1;\n Q[] by == the axiom\n  A|", true},
    };
    for (auto [marked, want] : cases) {
        std::string text = marked;
        long at = static_cast<long>(text.find('|'));
        // The mark goes before the check runs, so the tokens and ranges of the result belong to
        // the same text that is passed on, and the offset is then the place between two characters
        // where it stood.
        text.erase(static_cast<size_t>(at), 1);
        CheckResult r = checktext(text);
        EXPECT_EQ(face::injustification(r, text, at), want) << marked;
    }
}

} // namespace

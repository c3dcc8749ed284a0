// Sentences written back in the text's notation: what the printer writes
// must read back into the same prefix form, item by item, and say what the
// user wrote; a sentence too long for its room is cut with "...".
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analyzer/analyzer.h"
#include "driver/driver.h"
#include "freshtext.h"
#include "parser/parser.h"
#include "scanner/scanner.h"

using namespace quor;

namespace
{

// Declarations every sentence below may use.
const char *const environ = "environ\n"
                            "  reserve x, y for T;\n"
                            "  reserve n for U;\n"
                            "  given a, b being T;\n"
                            "  given k being U;\n";

struct Print : ::testing::Test {
    std::string text;

    void TearDown() override
    {
        intext = nullptr;
        inlen = 0;
    }

    // Parses t as the input; the identifier table is kept from text to
    // text, so a name has one number in all of them.
    void parse(const std::string &t)
    {
        text = t;
        intext = text.data();
        inlen = static_cast<long>(text.size());
        freshtext();
        lexrestart();
        yyparse();
    }

    // The stored sentence s, item by item.
    static std::vector<StoredToken> stored(int s)
    {
        int end = s < sntcnt ? sntarray[s + 1] : nextfree;
        return std::vector<StoredToken>(bsnt + sntarray[s], bsnt + end);
    }

    // The axiom A1: sentence as the parser stores it, in a text of its own.
    std::vector<StoredToken> axiom(const std::string &sentence)
    {
        parse(std::string(environ) + "  A1: " + sentence + "\n");
        EXPECT_EQ(errcnt, 0) << sentence;
        EXPECT_EQ(sntcnt, 1) << sentence;
        return stored(1);
    }

    static std::string print(const std::vector<StoredToken> &items, int size = PRINTSIZE)
    {
        std::vector<char> out(size);
        int n = printsnt(items.data(), static_cast<int>(items.size()), out.data(), size);
        return std::string(out.data(), n);
    }
};

// Kind and number of each item: what a round trip must keep.
std::string form(const std::vector<StoredToken> &items)
{
    std::string s;
    for (const StoredToken &t : items)
        s += std::to_string(t.kind) + ":" + std::to_string(t.idnbr) + " ";
    return s;
}

struct Case {
    const char *written; // as the text writes it
    const char *printed; // as the printer writes it back
};

// Every connective, every rewriting, and every place where a sentence
// needs parentheses and where it must have none.
const Case cases[] = {
    {"P[a]", "P[a]"},
    {"R[]", "R[]"},
    {"P[a] & not Q[a, b]", "P[a] & not Q[a, b]"},
    {"a = b", "a = b"},
    {"a <> b", "a <> b"},
    {"not a = b", "a <> b"},
    {"not not P[a]", "P[a]"},
    {"contradiction", "contradiction"},
    {"not contradiction", "not contradiction"},
    {"contradiction implies P[a]", "contradiction implies P[a]"},
    {"not (P[a] & Q[b])", "not (P[a] & Q[b])"},
    {"P[a] or Q[b] or R[]", "P[a] or Q[b] or R[]"},
    {"not P[a] or Q[b]", "P[a] implies Q[b]"},
    {"P[a] & Q[a] or R[]", "P[a] & Q[a] or R[]"},
    {"(P[a] or Q[a]) & R[]", "(P[a] or Q[a]) & R[]"},
    {"not (P[a] or Q[a])", "not P[a] & not Q[a]"},
    {"P[a] or a <> b", "P[a] or a <> b"},
    {"a <> b or Q[b] or b <> a", "a <> b or Q[b] or b <> a"},
    {"not (a = b & b = a)", "not (a = b & b = a)"},
    {"not (not P[a] & Q[b])", "P[a] or not Q[b]"},
    {"for x st (P[x] implies x <> x) holds not Q[x]",
     "for x being T holds P[x] & x = x or not Q[x]"},
    {"not (not P[a] & not (Q[a] & R[]) & a = b)", "P[a] or Q[a] & R[] or a <> b"},
    {"not (not P[a] & (P[a] or Q[a]))", "P[a] or not P[a] & not Q[a]"},
    {"not (not P[a] & (P[a] & Q[a]))", "P[a] or not P[a] or not Q[a]"},
    {"P[a] implies Q[a] or a <> b", "P[a] & not Q[a] implies a <> b"},
    {"P[a] implies Q[a]", "P[a] implies Q[a]"},
    {"not P[a] implies Q[a]", "P[a] or Q[a]"},
    {"P[a] & Q[b] implies R[]", "P[a] & Q[b] implies R[]"},
    {"P[a] or Q[a] implies R[]", "not P[a] & not Q[a] or R[]"},
    {"P[a] implies Q[a] or R[]", "P[a] & not Q[a] implies R[]"},
    {"P[a] implies Q[a] & R[]", "P[a] implies Q[a] & R[]"},
    {"P[a] implies (P[a] implies Q[b])", "P[a] & P[a] implies Q[b]"},
    {"(P[a] implies Q[b]) implies P[a]", "P[a] & not Q[b] or P[a]"},
    {"P[a] & (Q[a] or R[]) implies a = b", "P[a] & (Q[a] or R[]) implies a = b"},
    {"P[a] iff Q[a]", "(P[a] implies Q[a]) & (Q[a] implies P[a])"},
    {"for x holds P[x]", "for x being T holds P[x]"},
    {"for x, y holds R[x, y]", "for x, y being T holds R[x, y]"},
    {"for x holds for y holds R[x, y]", "for x, y being T holds R[x, y]"},
    {"for x being T, n being U st Big[n] holds Has[x, n]",
     "for x being T, n being U holds Big[n] implies Has[x, n]"},
    {"for x st P[x] holds Q[x]", "for x being T holds P[x] implies Q[x]"},
    {"for x holds (for y holds R[x, y]) & P[x]",
     "for x being T holds (for y being T holds R[x, y]) & P[x]"},
    {"for x holds for x holds P[x]", "for x, x being T holds P[x]"},
    {"for x holds (for x holds P[x]) & Q[x]",
     "for x being T holds (for x being T holds P[x]) & Q[x]"},
    {"(for x holds P[x]) & Q[a]", "(for x being T holds P[x]) & Q[a]"},
    {"(for x holds P[x]) or Q[a]", "(for x being T holds P[x]) or Q[a]"},
    {"Q[a] implies (for x holds P[x])", "Q[a] implies (for x being T holds P[x])"},
    {"Q[a] & P[b] implies (ex x st P[x])", "Q[a] & P[b] implies (ex x being T st P[x])"},
    {"ex x st P[x] & Q[x]", "ex x being T st P[x] & Q[x]"},
    {"ex x st not P[x]", "ex x being T st not P[x]"},
    {"not (for x holds P[x])", "ex x being T st not P[x]"},
    {"ex x, y being T st x <> y", "ex x, y being T st x <> y"},
    {"ex x st for y holds R[x, y]", "ex x being T st for y being T holds R[x, y]"},
    {"ex x st ex y st R[x, y]", "ex x, y being T st R[x, y]"},
    {"not (ex x st P[x])", "for x being T holds not P[x]"},
    {"for x holds ex n st Has[x, n] & x = a",
     "for x being T holds ex n being U st Has[x, n] & x = a"},
    {"for n holds k = n or (ex x st Has[x, n])",
     "for n being U holds k = n or (ex x being T st Has[x, n])"},
    {"for x being T holds x = x", "for x being T holds x = x"},
};

TEST_F(Print, WritesTheTextsNotationAndReadsBackTheSameForm)
{
    for (const Case &c : cases) {
        std::vector<StoredToken> first = axiom(c.written);
        std::string printed = print(first);
        EXPECT_EQ(printed, c.printed) << "written: " << c.written;
        std::vector<StoredToken> again = axiom(printed);
        EXPECT_EQ(form(again), form(first)) << "written: " << c.written << "\nprinted: " << printed;
        EXPECT_EQ(print(again), printed);
    }
}

// A whole text's sentences, the ones a proof and a consider leave in the
// store included, read back the same.
TEST_F(Print, EverySentenceOfATextReadsBack)
{
    parse(std::string(environ) + "  A1: for x holds P[x] implies Q[x];\n"
                                 "  A2: ex x st P[x]\n"
                                 "begin\n"
                                 "  consider d being T such that B: P[d] by A2;\n"
                                 "  L: for y holds P[y] implies Q[y] & P[y]\n"
                                 "  proof\n"
                                 "    let z be T;\n"
                                 "    assume H: P[z];\n"
                                 "    thus Q[z] by A1, H;\n"
                                 "    thus thesis by H\n"
                                 "  end;\n"
                                 "  P[d] iff Q[d] or a <> d by L, B\n");
    ASSERT_EQ(errcnt, 0);
    std::vector<std::string> printed;
    for (int s = 1; s <= sntcnt; s++)
        printed.push_back(print(stored(s)));
    const std::vector<std::string> expected = {
        "for x being T holds P[x] implies Q[x]",
        "ex x being T st P[x]",
        "P[d]",
        "for y being T holds P[y] implies Q[y] & P[y]",
        "(P[d] & not Q[d] implies a <> d) & (not Q[d] & a = d or P[d])",
    };
    EXPECT_EQ(printed, expected);
    std::vector<std::string> forms;
    for (int s = 1; s <= sntcnt; s++)
        forms.push_back(form(stored(s)));
    // d is the constant after a, b and k, as a fourth given one is
    for (size_t s = 0; s < printed.size(); s++) {
        parse(std::string(environ) + "  given d being T;\n  A1: " + printed[s] + "\n");
        EXPECT_EQ(errcnt, 0) << printed[s];
        EXPECT_EQ(form(stored(1)), forms[s]) << printed[s];
    }
}

// Random sentences over the declarations above, every connective and
// quantifier at any depth, each operand in parentheses so that any shape
// is a sentence; each must read back from its print into the same form.
struct Generator {
    std::mt19937 rng{7};
    std::vector<std::pair<std::string, char>> scope; // bound variables and their types

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    std::string termof(char type)
    {
        std::vector<std::string> c;
        for (auto &v : scope)
            if (v.second == type)
                c.push_back(v.first);
        if (type == 'T') {
            c.push_back("a");
            c.push_back("b");
        } else {
            c.push_back("k");
        }
        return c[pick(static_cast<int>(c.size()))];
    }

    std::string atom()
    {
        switch (pick(7)) {
        case 0: return "P[" + termof('T') + "]";
        case 1: return "Q[" + termof('T') + "]";
        case 2: return "R[" + termof('T') + ", " + termof('T') + "]";
        case 3: return "Has[" + termof('T') + ", " + termof('U') + "]";
        case 4: return "S[]";
        case 5: return termof('T') + (pick(2) ? " = " : " <> ") + termof('T');
        default: return "contradiction";
        }
    }

    std::string quantified(int depth)
    {
        static const char *const names[] = {"x", "y", "z", "n", "m"};
        int vars = 1 + pick(2);
        std::string head = pick(2) ? "for " : "ex ";
        size_t before = scope.size();
        for (int v = 0; v < vars; v++) {
            std::string name = names[pick(5)];
            // x and y are reserved for T, n for U; the others are typed here
            char type = name == "n" ? 'U' : name == "x" || name == "y" ? 'T' : pick(2) ? 'T' : 'U';
            head += (v ? ", " : "") + name;
            if (name != "x" && name != "y" && name != "n")
                head += type == 'T' ? " being T" : " being U";
            scope.push_back({name, type});
        }
        std::string body = "(" + sentence(depth - 1) + ")";
        std::string out;
        if (head[0] == 'e')
            out = head + " st " + body;
        else if (pick(3) == 0)
            out = head + " st (" + sentence(depth - 1) + ") holds " + body;
        else
            out = head + " holds " + body;
        scope.resize(before);
        return out;
    }

    std::string sentence(int depth)
    {
        if (depth <= 0)
            return atom();
        auto sub = [&]() { return "(" + sentence(depth - 1) + ")"; };
        switch (pick(9)) {
        case 0: return "not " + sub();
        case 1: return sub() + " & " + sub();
        case 2: return sub() + " or " + sub();
        case 3: return sub() + " implies " + sub();
        case 4: return sub() + " iff " + sub();
        case 5:
        case 6: return quantified(depth);
        default: return atom();
        }
    }
};

TEST_F(Print, RandomSentencesReadBack)
{
    Generator g;
    int checked = 0;
    for (int i = 0; i < 3000; i++) {
        std::string written = g.sentence(1 + i % 4);
        parse(std::string(environ) + "  A1: " + written + "\n");
        if (errcnt != 0 || sntcnt != 1)
            continue; // past a limit of the checker (a conjunction too long)
        std::vector<StoredToken> first = stored(1);
        std::string printed = print(first);
        std::vector<StoredToken> again = axiom(printed);
        ASSERT_EQ(form(again), form(first)) << "written: " << written << "\nprinted: " << printed;
        checked++;
    }
    EXPECT_GT(checked, 2500);
}

TEST_F(Print, CutsWithDotsWithinTheRoomGiven)
{
    std::vector<StoredToken> items = axiom("P[a] & Q[a, b] & R[] & a <> b");
    ASSERT_EQ(print(items), "P[a] & Q[a, b] & R[] & a <> b");
    for (int size : {4, 5, 12, 29}) {
        std::string cut = print(items, size);
        EXPECT_EQ(static_cast<int>(cut.size()), size - 1) << cut;
        EXPECT_EQ(cut.substr(cut.size() - 3), "...") << cut;
        EXPECT_EQ(
            std::string("P[a] & Q[a, b] & R[] & a <> b").compare(0, size - 4, cut, 0, size - 4), 0)
            << cut;
    }
    EXPECT_EQ(print(items, 30), "P[a] & Q[a, b] & R[] & a <> b");
    // items missing from the end: what is there, then "..."
    std::vector<StoredToken> part(items.begin(), items.end() - 2);
    std::string cut = print(part);
    EXPECT_EQ(cut.substr(cut.size() - 3), "...") << cut;
    EXPECT_EQ(sntlength(items.data(), static_cast<int>(items.size())),
              static_cast<int>(items.size()));
}

// Lookups in any order over a long text agree with a walk from its start.
TEST(TextOffset, AnyOrderOverALongText)
{
    std::mt19937 rng(3);
    std::string t;
    std::vector<long> starts;
    for (int l = 0; l < 3000; l++) {
        starts.push_back(static_cast<long>(t.size()));
        int n = static_cast<int>(rng() % 12);
        for (int c = 0; c < n; c++)
            t += rng() % 5 == 0 ? '\t' : 'a';
        t += rng() % 7 == 0 ? "\r\n" : "\n";
    }
    // the byte at line, column by a walk of that line alone
    auto walk = [&](long line, long column) -> long {
        long col = 0;
        for (long p = starts[line - 1]; t[p] != '\n'; p++) {
            if (t[p] == '\t') {
                col = 8 * (col / 8 + 1);
                continue;
            }
            if (++col == column)
                return p;
            if (col > column)
                break;
        }
        return -1;
    };
    intext = t.data();
    inlen = static_cast<long>(t.size());
    textoffsetreset();
    for (int q = 0; q < 20000; q++) {
        long line = 1 + static_cast<long>(rng() % 3000);
        long column = 1 + static_cast<long>(rng() % 40);
        ASSERT_EQ(textoffset(line, column), walk(line, column)) << line << ":" << column;
    }
    EXPECT_EQ(textoffset(3001, 1), -1);
    intext = nullptr;
    inlen = 0;
}

// Positions as the scanner counts them: tab stops every 8 columns, lines
// ended by LF or CR LF.
TEST(TextOffset, FindsTheByteAtLineAndColumn)
{
    std::string t = "ab\tc\r\n\n  x\ty\n\tz";
    intext = t.data();
    inlen = static_cast<long>(t.size());
    textoffsetreset();
    struct {
        int line, column;
        long offset;
    } table[] = {{3, 3, 9},  {1, 1, 0},  {1, 2, 1},  {1, 9, 3},  {2, 1, -1}, {3, 9, 11},
                 {4, 9, 14}, {1, 3, -1}, {3, 4, -1}, {5, 1, -1}, {4, 9, 14}, {1, 9, 3}};
    for (auto &c : table)
        EXPECT_EQ(textoffset(c.line, c.column), c.offset) << c.line << ":" << c.column;
    intext = nullptr;
    inlen = 0;
}

} // namespace

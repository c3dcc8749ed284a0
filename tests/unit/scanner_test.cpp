// The scanner and the identifier table: token codes, positions, comment
// lines, keywords against identifiers, identifier numbers and the limits.
#include "driver/driver.h"
#include "stoplisting.h"
#include "scanner/scanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

using namespace quor;

namespace
{

struct Scanned {
    int code;
    std::string name;
    int kind;
    int idnbr;
    long line;
    long column;
};

constexpr int MAXSCANNED = 64;

struct ScannerTest : ::testing::Test {
    std::string text;
    Scanned got[MAXSCANNED];
    int n = 0;

    void SetUp() override { resetidents(); }
    // The input text points into this fixture: leave none behind.
    void TearDown() override
    {
        intext = nullptr;
        inlen = 0;
    }

    static void resetidents() { identreset(); }

    void start(const std::string &t)
    {
        text = t;
        intext = text.data();
        inlen = static_cast<long>(text.size());
        lexrestart();
        yylval = notoken();
    }

    // Scans all of t; got[0..n) are its first tokens, end of input excluded.
    void scan(const std::string &t)
    {
        start(t);
        n = 0;
        int code;
        while ((code = yylex()) != 0)
            if (n < MAXSCANNED)
                got[n++] = {code,         yylval.name, yylval.kind,
                            yylval.idnbr, yylval.line, yylval.column};
    }

    std::string codes() const
    {
        std::string s;
        for (int i = 0; i < n; i++)
            s += (i ? " " : "") + std::to_string(got[i].code);
        return s;
    }
    std::string positions() const
    {
        std::string s;
        for (int i = 0; i < n; i++)
            s += (i ? " " : "") + std::to_string(got[i].line) + ":" + std::to_string(got[i].column);
        return s;
    }
};

TEST_F(ScannerTest, TabsAdvanceToTheNextMultipleOfEight)
{
    scan("\ta\n \tb\n\t\tc\nab\td\nabcdefgh\te\n       \tf g\n");
    EXPECT_EQ(positions(), "1:9 2:9 3:17 4:1 4:9 5:1 5:17 6:9 6:11");
}

// Lines and columns past 2^31 (a text that long is too big to build in a
// test, so the counters start near there): positions and the error entries
// recorded at them keep every bit.
TEST_F(ScannerTest, CountersPastThirtyTwoBits)
{
    start("\tx  y\nz ~");
    lineno = (1L << 32) + 1;
    columnno = (1L << 31) - 4;
    long pos[4][2];
    int k = 0;
    int code;
    while ((code = yylex()) != 0 && k < 4) {
        pos[k][0] = yylval.line;
        pos[k][1] = yylval.column;
        k++;
    }
    ASSERT_EQ(k, 4);
    EXPECT_EQ(pos[0][0], (1L << 32) + 1);
    EXPECT_EQ(pos[0][1], (1L << 31) + 1); // x after the tab
    EXPECT_EQ(pos[1][1], (1L << 31) + 4); // y after two blanks
    EXPECT_EQ(pos[2][0], (1L << 32) + 2);
    EXPECT_EQ(pos[2][1], 1);
    EXPECT_EQ(pos[3][1], 3);

    reseterrors();
    recorderr(ERR_UNDECLARED, 3000000000L, 5000000000L);
    ASSERT_EQ(errcnt, 1);
    EXPECT_EQ(errs[1].line, 3000000000L);
    EXPECT_EQ(errs[1].column, 5000000000L);
    reseterrors();
}

TEST_F(ScannerTest, NotEqualAndItsNeighbours)
{
    scan("x<>y");
    EXPECT_EQ(codes(), "257 283 257");
    EXPECT_EQ(positions(), "1:1 1:2 1:4");
    EXPECT_EQ(got[1].kind, 30);
    EXPECT_EQ(got[1].name, "<>");
    scan("a < > b<");
    EXPECT_EQ(codes(), "257 60 62 257 60");
    EXPECT_EQ(positions(), "1:1 1:3 1:5 1:7 1:8");
}

TEST_F(ScannerTest, KeywordsAgainstIdentifiers)
{
    struct {
        const char *text;
        int code;
    } cases[] = {
        {"proof", TK_PROOF},     {"proofs", TK_IDENT},  {"Proof", TK_IDENT},
        {"proof'", TK_IDENT},    {"and", TK_AND},       {"be", TK_BE},
        {"being", TK_BEING},     {"begin", TK_BEGIN},   {"beginx", TK_IDENT},
        {"st", TK_ST},           {"st_", TK_IDENT},     {"contradiction", TK_CONTRADICTION},
        {"environ", TK_ENVIRON}, {"thesis", TK_THESIS}, {"1proof", TK_IDENT},
    };
    for (auto c : cases) {
        scan(c.text);
        ASSERT_EQ(n, 1) << c.text;
        EXPECT_EQ(got[0].code, c.code) << c.text;
        EXPECT_EQ(got[0].name, c.text);
        if (c.code == TK_IDENT)
            EXPECT_EQ(got[0].kind, IDENT) << c.text;
        else
            EXPECT_EQ(got[0].idnbr, -1) << c.text;
    }
    scan("for x holds not y");
    EXPECT_EQ(codes(), "274 257 277 285 257");
    EXPECT_EQ(got[0].kind, FORSY);
    EXPECT_EQ(got[3].kind, NOTSY);
    EXPECT_EQ(positions(), "1:1 1:5 1:7 1:13 1:17");
}

TEST_F(ScannerTest, PunctuationKinds)
{
    scan("P:;&()[],=");
    EXPECT_EQ(codes(), "257 264 291 266 282 290 281 289 265 272");
    // ':' and characters of no rule keep the previous token's kind and
    // identifier number.
    EXPECT_EQ(got[1].kind, IDENT);
    EXPECT_EQ(got[1].idnbr, got[0].idnbr);
    int kinds[] = {28, CONJSY, 19, 20, 21, 22, 27, EQUALSY};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(got[i + 2].kind, kinds[i]) << got[i + 2].name;
    scan("st ?");
    EXPECT_EQ(codes(), "292 63");
    EXPECT_EQ(got[1].kind, 35);
    EXPECT_EQ(got[1].idnbr, -1);
}

TEST_F(ScannerTest, EqualsCommentsAndCommentLines)
{
    scan("a == b c\nd");
    EXPECT_EQ(codes(), "257 257");
    EXPECT_EQ(positions(), "1:1 2:1");
    scan("a==b\n= = x");
    EXPECT_EQ(codes(), "257 272 272 257");
    EXPECT_EQ(positions(), "1:1 2:1 2:3 2:5");
    scan("!! old banner\n** marker\n!!\n**\nz\n*x !y");
    EXPECT_EQ(codes(), "257 42 257 33 257");
    EXPECT_EQ(positions(), "5:1 6:1 6:2 6:4 6:5");
    // A comment rule needs its line end.
    scan("x\n!!");
    EXPECT_EQ(codes(), "257 33 33");
    scan("y ==");
    EXPECT_EQ(codes(), "257 272 272");
}

// Marks on a last line without a line end are single characters, one token
// each; comment lines before them are still comments.  The long run must
// scan in linear time (every mark once looks for a line end).
TEST_F(ScannerTest, MarksWithoutLineEndAfterCommentLines)
{
    scan("!!!\n**!\n==\n!!**==");
    EXPECT_EQ(codes(), "33 33 42 42 272 272");
    EXPECT_EQ(positions(), "4:1 4:2 4:3 4:4 4:5 4:6");
    constexpr long RUN = 400000;
    start("!! c\n" + std::string(RUN, '!'));
    long count = 0;
    while (yylex() == '!')
        count++;
    EXPECT_EQ(count, RUN);
    EXPECT_EQ(yylval.line, 2);
    EXPECT_EQ(yylval.column, RUN);
}

TEST_F(ScannerTest, Apostrophes)
{
    scan("a'b x'' ' x x'");
    EXPECT_EQ(codes(), "257 257 257 39 257 257");
    EXPECT_EQ(got[0].name, "a'");
    EXPECT_EQ(got[2].name, "x''");
    EXPECT_EQ(positions(), "1:1 1:3 1:5 1:9 1:11 1:13");
    EXPECT_NE(got[4].idnbr, got[5].idnbr);
    EXPECT_NE(got[2].idnbr, got[5].idnbr);
}

TEST_F(ScannerTest, LineEnds)
{
    scan("a\r\nb\rc\r\r\n d");
    EXPECT_EQ(codes(), "257 257 13 257 13 257");
    EXPECT_EQ(positions(), "1:1 2:1 2:2 2:3 2:4 3:2");
    scan("!! c\r\n== d\r\ne");
    EXPECT_EQ(positions(), "3:1");
}

TEST_F(ScannerTest, NulAndHighBytesAreCharacters)
{
    scan(std::string("a\0b\xe9", 4));
    EXPECT_EQ(codes(), "257 " + std::to_string(TK_NULBYTE) + " 257 233");
    EXPECT_EQ(positions(), "1:1 1:2 1:3 1:4");
}

TEST_F(ScannerTest, EmptyInputLeavesTheTokenUntouched)
{
    start("");
    EXPECT_EQ(yylex(), 0);
    EXPECT_EQ(yylex(), 0);
    EXPECT_EQ(yylval.line, 0);
    EXPECT_EQ(yylval.column, 0);
    scan("  \n== only a comment\n\t\n");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(yylval.line, 0);
}

TEST_F(ScannerTest, IdentifierNumbersAndProbing)
{
    scan("x ab ba x ab");
    EXPECT_EQ(got[0].idnbr, 256 + 120); // 'x' alone hashes to its code
    int h = (('a' + 'b') * 2) % 257;
    EXPECT_EQ(got[1].idnbr, 256 + h);
    EXPECT_EQ(got[2].idnbr, 256 + h + 1); // same letters: the next slot
    EXPECT_EQ(got[3].idnbr, got[0].idnbr);
    EXPECT_EQ(got[4].idnbr, got[1].idnbr);
    EXPECT_EQ(idcnt, 255 + 3);
    EXPECT_EQ(identslength, 5);
    EXPECT_EQ(xids[h + 1].offset, 4);
    EXPECT_EQ(xids[h + 1].length, 2);
    // "0P" hashes to the last slot; "P0" wraps around to slot 0.
    scan("0P P0 ba");
    EXPECT_EQ(got[0].idnbr, 256 + 256);
    EXPECT_EQ(got[1].idnbr, 256 + 0);
    EXPECT_EQ(got[2].idnbr, 256 + h + 1); // numbers survive a new scan
}

TEST_F(ScannerTest, LongIdentifiers)
{
    std::string id100(100, 'q');
    std::string id40 = "abcdefghijklmnopqrstuvwxyz_0123456789ABC";
    scan(id100 + " " + id40 + " " + id40.substr(0, 31) + " z");
    ASSERT_EQ(n, 4);
    EXPECT_EQ(got[0].code, TK_IDENT);
    EXPECT_EQ(got[0].name, std::string(31, 'q'));
    EXPECT_EQ(got[1].name, id40.substr(0, 31));
    // Same first 31 characters, different identifiers.
    EXPECT_NE(got[1].idnbr, got[2].idnbr);
    EXPECT_EQ(got[3].column, 100 + 1 + 40 + 1 + 31 + 2);
    EXPECT_EQ(identslength, 100 + 40 + 31 + 1);
}

TEST_F(ScannerTest, PoolEdgeAcceptsWhatFits)
{
    identslength = POOLSIZE - 1;
    scan("k k");
    EXPECT_EQ(identslength, POOLSIZE);
    EXPECT_EQ(got[0].idnbr, got[1].idnbr);
}

// Fatal paths: the run ends with the listing, which the death test reads
// from standard error.
using ScannerDeathTest = ScannerTest;

TEST_F(ScannerDeathTest, IdentifierOf101CharactersEndsTheRun)
{
    EXPECT_THAT(stoplisting([&] { scan("a  " + std::string(101, 'r') + "\n"); }),
                ::testing::ContainsRegex(
                    "\n\\*\\*\\*\\^\n\\*\\* Implementation restriction:  shorten identifiers\n"
                    "\\*\\*\n\\*\\*  Further checking abandoned\n\\*\\*\n!!\n!! S O R R Y\n"));
}

TEST_F(ScannerDeathTest, NewIdentifierBeyondThePoolEndsTheRun)
{
    EXPECT_THAT(
        stoplisting([&] {
            identslength = POOLSIZE - 1;
            scan("k\n\tkk\n");
        }),
        ::testing::ContainsRegex(
            "\tkk\n\\*\\*\\*\\*\\*\\*\\*\\*\\^\n\\*\\*      Implementation restriction:  shorten"));
}

TEST_F(ScannerDeathTest, TheTwoHundredFiftyEighthIdentifierEndsTheRun)
{
    std::string t;
    for (int i = 0; i < 257; i++)
        t += "v" + std::to_string(i) + " ";
    scan(t);
    ASSERT_EQ(idcnt, 512);
    EXPECT_EQ(screen("v0", 2), TK_IDENT); // an old identifier is still found
    EXPECT_THAT(stoplisting([&] { scan("v5\nnew"); }),
                ::testing::ContainsRegex(
                    "new\n\\*\\*\\^\n\\*\\*Implementation restriction:  too many identifiers\n"));
}

TEST_F(ScannerDeathTest, CommentLineAfterColumnOneIsASyntaxError)
{
    EXPECT_THAT(stoplisting([&] { scan("x\n     !! late\n"); }),
                ::testing::ContainsRegex(
                    "     !! late\n\\*\\*\\*\\*\\^\n\\*\\*  Syntax error near this point\n"
                    "\\*\\*  We have had 1 syntax errors\\. Further checking abandoned\\.\n"));
}

} // namespace

// The error catalogue and the recording of errors.  Nothing is printed
// while the text is processed: every error is an entry of the error list,
// and the listing prints the messages at the end of the run.
#include "driver.h"
#include "../analyzer/analyzer.h"
#include "../parser/parser.h"
#include "../scanner/scanner.h"

#include <cstdio>
#include <cstring>

namespace quor {

// Errors arrive through recorderr, where a trial or a probe may swallow them, or straight through
// adderrs, which applies the silencing rules before storeentry appends them here. An evil error
// ends the run after its 1000 entry unless the check is tolerant. A thesis error is followed by a
// form entry, when its thesis has a known form, and by 1001. Notes and places are filed under the
// entry's number. Of the 102 slots, 0 stays unused, 1 to 100 take ordinary entries and 101 is kept
// for error 140.
ErrorEntry errs[MAXERRS + 2];
std::string notes[MAXERRS + 2];
static std::string pending; // the note of the next entry, empty for none
std::vector<LocationEntry> locations;
int errcnt = 0;
int errnum = 0;
int evilerrors = 0;
int thesiserrors = 0;
int noninfererrs = 0;
bool explaining = true;
bool probing = false;
bool probefailed = false;
bool tolerating = false;
bool wentpast = false;
int trialerrors = -1;

void reseterrors()
{
    // Zeroing the note fields is what retires old notes: the strings in notes keep their text, and
    // appendnote and addlocation see from errs[k].note != k that it is stale.
    memset(errs, 0, sizeof errs);
    pending.clear();
    locations.clear();
    errcnt = 0;
    errnum = 0;
    evilerrors = 0;
    thesiserrors = 0;
    noninfererrs = 0;
    wentpast = false;
    trialerrors = -1;
}

void releaseerrors()
{
    // Swapping with an empty temporary gives the storage back, where clear() could keep the
    // capacity.
    for (std::string &n : notes)
        std::string().swap(n);
    std::string().swap(pending);
    std::vector<LocationEntry>().swap(locations);
}

[[noreturn]] void stoprun()
{
    throw FatalStop{};
}

[[noreturn]] void nomemory(const char *what)
{
    throw NoMemory{what};
}

static_assert(MAXERRS == limitvalue[LIM_ERRS], "the error list holds 100 entries before error 140");

struct Message {
    int n;
    const char *text;
};

// errmessage scans this from the top for an exact number; for a number without a row, perr adds
// nothing to the listing.
static const Message catalogue[] = {
    {0, "Syntax error near this point\n"},
    {41, "\"end\" is missing from this reasoning/proof\n"},
    {57, "You have started a new text\n"},
    {70, "This object is undeclared\n"},
    {71, "Undeclared label\n"},
    {72, "Incompatible arguments of (in)equality\n"},
    {74, "\"thesis\" is not allowed outside a proof\n"},
    {75, "This Variable (constant) has no predeclared type\n"},
    {77, "\"_PREVIOUS\" not allowed in this context\n"},
    {81, "The final conclusion is missing from the reasoning\n"},
    {82, "The assumption contains a local constant\n"},
    {83, "This conclusion contains a local constant\n"},
    {84, "This assumption disagrees with the current thesis\n"},
    {85, "This conclusion disagrees with the current thesis\n"},
    {86, "\"let\" variable type disagrees with \"thesis\" quantifier\n"},
    {87, "Current \"thesis\" is not universally quantified\n"},
    {88, "The proof of the initial thesis is not finished\n"},
    {89, "This thesis can not be proven by an assumption.\n"},
    {99, "Not accepted\n"},
    {101, "Implementation restriction: too many long sentences\n"},
    {102, "Implementation restriction: too many basic sentences\n"},
    {103, "Implementation restriction:  too many sentences\n"},
    {104, "Implementation restriction: too many evaluations\n"},
    {105, "Implementation restriction:  too many nested proofs/reasonings\n"},
    {106, "Implementation restriction:  too many bound variables\n"},
    {108, "Implementation restriction:  too many components in a conjunction\n"},
    {111, "Implementation restriction:  too many identifiers\n"},
    {112, "Implementation restriction:  shorten identifiers\n"},
    {113, "Implementation restriction:  too many labels\n"},
    {114, "Implementation restriction:  too many references\n"},
    {115, "Implementation restriction:  too many variables\n"},
    {116, "Implementation restriction:  sentence too long\n"},
    {118, "Implementation restriction:  too many nested \"for\"/\"ex\"'s\n"},
    {119, "Implementation restriction:  too many instances generated in checker\n"},
    {120, "Implementation restriction:  justification too large\n"},
    {130, "Implementation restriction:  too many predeclared variable types\n"},
    {131, "Fatal error:  malloc returns null\n"},
    {140, "Too many errors in file\n"},
    // Only the first evil error is ever followed by 1000, so the count is 1.
    {1000, "We have had 1 syntax errors. Further checking abandoned.\n"},
    {1001, "Further checking abandoned for this thesis.\n"},
    {1080, "The thesis is of the form of an implication.\n"},
    {1082, "The thesis is of the form of an existential quantifier.\n"},
    {1083, "The thesis is of the form of a negated equality\n."},
    {1084, "The thesis is of the form of a universal quantifier.\n"},
    {1085, "The thesis is of the form of an atom or a negated atom.\n"},
    {1086, "The thesis is of the form of a conjunction.\n"},
    {1087, "The thesis is of the form of an equality.\n"},
    {1088, "The thesis is of the form of a contradiction.\n"},
    {1089, "The thesis is true at this point\n"},
};

const char *errmessage(int n)
{
    for (const Message &m : catalogue)
        if (m.n == n)
            return m.text;
    return nullptr;
}

bool abandons(int n)
{
    // 101 to 140 qualify except 102, 104 and 119, so 101 and 120 bring the abandon lines while 99
    // and 1000 do not.
    return n > 100 && n <= 140 && n != ERR_BASICS && n != ERR_EVALS && n != ERR_INSTS;
}

void perr(int n)
{
    const char *text = errmessage(n);
    if (text == nullptr)
        return;
    listing += text;
    if (abandons(n))
        listing += "**\n**  Further checking abandoned\n**\n";
}

int evilerr()
{
    // ERR_SYNTAX is 0, the value errnum also has when nothing is pending, so the answer means
    // something only while an error is being recorded.
    return errnum == ERR_SYNTAX || errnum == ERR_NOEND || errnum == ERR_NEWTEXT ||
           errnum == ERR_NOTHESIS;
}

bool thesiserr(int n)
{
    // Covers 84 to 89. 81 to 83 fall outside, though adderrs drops those too in a proof whose
    // thesis is broken.
    return n >= ERR_ASSUMEDIFF && n <= ERR_ATOMASSUME;
}

// Stores one entry.  When the list is already full the entry is lost:
// error 140 becomes the last entry, at column 1 of the scanner's line, and
// the run ends.
static void storeentry(long line, long column, int n)
{
    // A follow-up entry can land here as well as an error: when an evil error takes slot 100, its
    // 1000 entry finds the list full and slot 101 gets 140 instead. stoprun throws, so nothing
    // below runs.
    if (errcnt >= MAXERRS) {
        errcnt = MAXERRS + 1;
        errs[errcnt] = {lineno, 1, ERR_TOOMANY, stmtstart, stmtend(), 0};
        errnum = 0;
        stoprun();
    }
    errcnt++;
    errs[errcnt] = {line, column, n, stmtstart, stmtend(), 0};
    // The first entry stored takes the note, so in adderrs it goes to the error itself and not to
    // its follow-ups.
    if (!pending.empty()) {
        addnote(errcnt, pending.c_str());
        pending.clear();
    }
}

void notenext(const char *text)
{
    pending = text != nullptr ? text : "";
}

int recorded()
{
    return errcnt;
}

void addnote(int k, const char *text)
{
    // recorded() gives 0 before the first error, and that number is ignored here.
    if (k < 1 || k > errcnt || k > MAXERRS + 1 || text == nullptr)
        return;
    notes[k] = text;
    errs[k].note = k;
}

void appendnote(int k, const char *text)
{
    if (k < 1 || k > errcnt || k > MAXERRS + 1 || text == nullptr)
        return;
    // Text left from an earlier check, or the empty note addlocation leaves behind, is replaced;
    // extending it would put stale words or an empty line in front.
    if (errs[k].note != k || notes[k].empty()) {
        addnote(k, text);
        return;
    }
    notes[k] += '\n';
    notes[k] += text;
}

void addlocation(int k, long line, long column, const char *text)
{
    if (k < 1 || k > errcnt || k > MAXERRS + 1 || text == nullptr)
        return;
    if (errs[k].note != k) { // an entry with places and no note yet
        // The string may still hold a note from before reseterrors, which setting errs[k].note
        // would bring back.
        notes[k].clear();
        errs[k].note = k;
    }
    locations.push_back({k, line, column, text});
}

const char *restrictionnote(int n)
{
    // The figures in these texts are written out, so a changed limit must be changed here too.
    switch (n) {
    case ERR_BASICS:
        return "the check was abandoned: the cited sentences and the statement have more than 32 "
               "basic sentences";
    case ERR_EVALS:
        return "the check was abandoned: it needed more than 1000 truth assignments at once";
    case ERR_INSTS:
        return "the check was abandoned: a universal sentence needed more than 300 instances";
    case ERR_JUSTLARGE:
        return "the check was abandoned: the cited sentences and the statement have more than "
               "1999 symbols";
    default: return nullptr;
    }
}

// The note of a thesis error, entry k: the thesis it disagrees with.
static void notethesiserror(int k, const SentenceBuffer &thesis)
{
    // The exact wording of thesistext picks the first phrase, and an empty text writes nothing.
    // addnote replaces, so either phrase overwrites a note that came from notenext.
    std::string text = thesistext(thesis);
    if (text == "nothing is left to prove")
        addnote(k, "nothing is left to prove at this point");
    else if (!text.empty())
        addnote(k, ("the thesis at this point is " + text).c_str());
}

void adderrs(long line, long column)
{
    simpjust--;
    // Past an error that ends the plain check, or one it drops while a thesis
    // error silences the reasoning (its parse recovers there in its own way
    // all the same), a tolerant check goes another road than the plain one:
    // the listing and the status are then the plain check's.
    if (tolerating && evilerr())
        wentpast = true;
    // Here 81 to 89 are dropped without an entry or a count, while others, such as 70, go on. The
    // bounds on proofcnt come first because they guard the index into pstack.
    if (proofcnt > 0 && proofcnt <= MAXPROOFS && pstack[proofcnt].thesisbroken &&
        errnum >= ERR_NOFINAL && errnum <= ERR_ATOMASSUME) {
        errnum = 0;
        pending[0] = '\0';
        return;
    }
    // While thesiserrors is nonzero every error is dropped, evil ones included, which then neither
    // count nor end the run.
    if (thesiserrors != 0) {
        errnum = 0;
        pending[0] = '\0';
        return;
    }
    bool evil = evilerr();
    if (evil)
        evilerrors++;
    // Kept in a local because disectthesis comes back here through recorderr and leaves errnum at
    // 0, while the tests below still need the original number.
    int n = errnum;
    storeentry(line, column, n);
    // stoprun throws before errnum is cleared at the end; reseterrors zeroes it for the next
    // check.
    if (evil && evilerrors == 1 && !tolerating) {
        storeentry(line, column, ERR_ABANDONED);
        stoprun();
    }
    if (thesiserr(n)) {
        if (proofcnt > 0 && proofcnt <= MAXPROOFS) {
            if (explaining)
                notethesiserror(errcnt, pstack[proofcnt].thesis);
            // With errcnt at 4, error 84 on a negated conjunction of two parts gives entry 5 = 84,
            // 6 = 1080 and 7 = 1001.
            disectthesis(line, column, pstack[proofcnt].thesis);
        }
        storeentry(line, column, ERR_THESISABANDON);
        // Raised only after disectthesis, since the form entry passes through adderrs and the
        // thesiserrors test above would drop it.
        thesiserrors++;
    }
    if (n == ERR_TOOMANY)
        stoprun();
    // Stays 0 while the only errors are 99. A form entry counts too, having gone through adderrs;
    // 1000 and 1001 are stored directly and do not.
    if (n != ERR_NOTACCEPTED)
        noninfererrs++;
    errnum = 0;
}

void recorderr(int n, long line, long column)
{
    // Tested before probing, so a trial leaves probefailed alone. Errors handed straight to
    // adderrs meet neither test.
    if (trialerrors >= 0) {
        trialerrors++;
        return;
    }
    if (probing) {
        probefailed = true;
        return;
    }
    errnum = n;
    adderrs(line, column);
}

void disectthesis(long line, long column, const SentenceBuffer &thesis)
{
    int at = thesis.first;
    // A first index outside the buffer yields kind 0 instead of a read past the array.
    int head = at >= 0 && at < SNTBUFSIZE ? thesis.items[at].kind : 0;
    // Stays 0 for a head with no known form; then no entry is recorded and only stderr gets a
    // message.
    int form = 0;
    switch (head) {
    // Existential sentences, implications and contradictions are recognised as negations, so the
    // symbol after this one decides.
    case NOTSY: {
        bool more = at + 1 < SNTBUFSIZE;
        int after = more ? thesis.items[at + 1].kind : 0;
        int count = more ? thesis.items[at + 1].idnbr : 0;
        switch (after) {
        case EQUALSY: form = ERR_FORM_NE; break;
        case ATOMSY: form = ERR_FORM_ATOM; break;
        case FORSY: form = ERR_FORM_EX; break;
        case CONJSY:
            // An empty conjunction is true, so its negation is a contradiction. With two or more
            // parts the negation reads as an implication: not (A and not B) is A implies B.
            if (count == 0)
                form = ERR_FORM_CONTRA;
            else if (count >= 2)
                form = ERR_FORM_IMPLIES;
            else
                fprintf(stderr, "Negated CONJ of length 1! HOwd we do that?\n");
            break;
        default: fprintf(stderr, "Unknown symbol after negation, number %d\n", after); break;
        }
        break;
    }
    case EQUALSY: form = ERR_FORM_EQ; break;
    case ATOMSY: form = ERR_FORM_ATOM; break;
    case FORSY: form = ERR_FORM_FOR; break;
    // No parts means nothing is left to show, hence 1089; any other count gives 1086.
    case CONJSY: form = thesis.items[at].idnbr == 0 ? ERR_FORM_TRUE : ERR_FORM_CONJ; break;
    default: fprintf(stderr, "Unknown symbol at head of thesis, number %d\n", head); break;
    }
    if (form != 0)
        recorderr(form, line, column);
}

} // namespace quor

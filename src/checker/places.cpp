// Where a universal sentence of a case stands, for a note that names it
// there instead of printing it whole: a cited sentence by its label and
// line ("A4 (line 8)"), the statement as "the statement", and a universal
// sentence inside one of them by its quantifiers and that sentence
// ("(for x being T holds ...) of A4 (line 8)"), told from the others that
// begin with the same quantifiers by the order they stand in ("the second
// (for x being T holds ...) of A4 (line 8)").  Only read.
#include "internal.h"

#include "../analyzer/analyzer.h"
#include "../scanner/scanner.h"

#include <cstring>

namespace quor {

namespace
{

constexpr int MAXPARTS = 64; // universal sentences of one cited sentence compared

// Which of the universal sentences with the same quantifiers one is.
constexpr int MAXORDINAL = 10;
const char *const ordinals[MAXORDINAL] = {"first", "second", "third",   "fourth", "fifth",
                                          "sixth", "seventh", "eighth", "ninth",  "tenth"};

// The number of items of the stored sentence that begins at item at.
int itemsof(int at)
{
    if (at < 0 || at >= nextfree)
        return 0;
    return sntlength(bsnt + at, nextfree - at);
}

// The universal sentences of the stored sentence at item i that a check
// takes as basic sentences: through negations and conjunctions only.
void partsof(int i, int *out, int *n, int depth)
{
    if (i < 0 || i >= nextfree || depth > 64)
        return;
    const StoredToken &t = bsnt[i];
    if (t.kind == NOTSY) {
        partsof(i + 1, out, n, depth + 1);
    } else if (t.kind == CONJSY) {
        int j = i + 1;
        for (int k = 0; k < t.idnbr && j < nextfree; k++) {
            partsof(j, out, n, depth + 1);
            int len = itemsof(j);
            if (len <= 0)
                return;
            j += len;
        }
    } else if (t.kind == FORSY && *n < MAXPARTS) {
        out[(*n)++] = i;
    }
}

// The quantifiers a printed universal sentence begins with, as far as its
// first " holds" (its length, 0 when there is none).
int quantifiers(const char *s)
{
    const char *h = std::strstr(s, " holds ");
    return h == nullptr ? 0 : static_cast<int>(h - s) + 6;
}

// The label written at the reference place of entry i of labels, into buf.
bool labelat(int i, char *buf, int size)
{
    long at = textoffset(refplace[i].line, refplace[i].column);
    int k = 0;
    while (at >= 0 && at + k < inlen && k < size - 1) {
        char c = intext[at + k];
        bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                    (c >= '0' && c <= '9') || c == '_' || c == '\'';
        if (!word)
            break;
        buf[k] = c;
        k++;
    }
    buf[k] = '\0';
    return k > 0;
}

// The first line the sentence of items [at, at + len) stands on.
long lineof(int at, int len)
{
    long line = 0;
    for (int j = at; j < at + len && j < nextfree; j++)
        if (bsnt[j].line > 0 && (line == 0 || bsnt[j].line < line))
            line = bsnt[j].line;
    return line;
}

} // namespace

bool universalplace(int j, std::string &out, bool *negated)
{
    if (j < 0 || j >= nextfree || bsnt[j].kind != FORSY)
        return false;
    // the cited sentences first, as the check copied them, then the statement
    int order[MAXREFS + 1];
    int m = 0;
    for (int i = 1; i <= MAXREFS && labels[i] != -1; i++)
        order[m++] = i;
    order[m++] = 0;
    for (int o = 0; o < m; o++) {
        int r = order[o];
        int s = labels[r];
        if (s < 1 || s > MAXSNTS)
            continue;
        int at = sntarray[s];
        int len = itemsof(at);
        if (len <= 0 || j < at || j >= at + len)
            continue;
        std::string where;
        if (r == 0) {
            where = "the statement";
        } else {
            char label[MAXIDLEN + 2];
            if (!labelat(r, label, sizeof label))
                return false;
            where = label;
            where += " (line " + std::to_string(lineof(at, len)) + ")";
        }
        int k = at;
        bool odd = false;
        while (k < j && bsnt[k].kind == NOTSY) {
            k++;
            odd = !odd;
        }
        if (k == j) {
            out = where;
            *negated = odd;
            return true;
        }
        // a universal sentence inside it, by its quantifiers and, where
        // others begin with them, which of those it is
        char mine[PRINTSIZE];
        if (printsnt(bsnt + j, nextfree - j, mine, PRINTSIZE) >= PRINTSIZE - 1)
            return false;
        int q = quantifiers(mine);
        if (q == 0)
            return false;
        int parts[MAXPARTS];
        int n = 0;
        partsof(at, parts, &n, 0);
        if (n >= MAXPARTS)
            return false;
        // the sentences written with the same quantifiers, each once, in
        // the order they stand
        std::string same[MAXPARTS];
        int nsame = 0, nth = 0;
        for (int p = 0; p < n; p++) {
            char other[PRINTSIZE];
            if (printsnt(bsnt + parts[p], nextfree - parts[p], other, PRINTSIZE) >= PRINTSIZE - 1)
                return false;
            if (std::strncmp(mine, other, q) != 0 || other[q] == '\0')
                continue;
            bool earlier = false;
            for (int e = 0; e < nsame && !earlier; e++)
                earlier = same[e] == other;
            if (earlier)
                continue;
            same[nsame++] = other;
            if (std::strcmp(mine, other) == 0)
                nth = nsame;
        }
        if (nth == 0 || nsame > MAXORDINAL)
            return false;
        out = nsame > 1 ? std::string("the ") + ordinals[nth - 1] + " (" : "(";
        out.append(mine, q);
        out += " ...) of " + where;
        *negated = false;
        return true;
    }
    return false;
}

} // namespace quor

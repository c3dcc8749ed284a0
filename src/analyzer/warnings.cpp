// Warnings for likely mistakes the listing accepts: a label declared again
// while the earlier one is visible, a predicate used with two numbers of
// arguments, an axiom never cited, a reservation never used.  They are for
// the tools alone: no verdict, status or listing depends on them.
#include <cstdarg>
#include <cstdio>

#include "analyzer.h"
#include "../scanner/scanner.h"

namespace quor {

std::vector<WarningEntry> warnings;

namespace
{

struct Place {
    long line, column; // 0 for none
};

Place labplace[MAXLABELS + 1];  // where each label slot was declared
bool labaxiom[MAXLABELS + 1];   // the slot is an axiom's label
bool labcited[MAXLABELS + 1];   // a justification has cited it
Place resplace[MAXPREDECL + 1]; // where each reservation names its variable
bool resused[MAXPREDECL + 1];   // an untyped variable took its type

struct Arity {
    int count; // arguments at the first use plus one, 0 for no use yet
    Place at;
    bool warned;
};
Arity arities[NIDENTS];

// The identifier idnbr as written, "?" when it has no slot.
const char *name(int idnbr, char *buf, int size)
{
    int slot = idnbr - 256;
    if (slot < 0 || slot >= NIDENTS || xids[slot].length <= 0) {
        std::snprintf(buf, size, "?");
        return buf;
    }
    std::snprintf(buf, size, "%.*s", xids[slot].length, idents + xids[slot].offset - 1);
    return buf;
}

WarningEntry *add(int number, long line, long column, Place earlier)
{
    WarningEntry &w = warnings.emplace_back();
    w.number = number;
    w.line = line;
    w.column = column;
    w.relline = earlier.line;
    w.relcolumn = earlier.column;
    return &w;
}

// Writes the message of w as printf would, whatever its length.
[[gnu::format(printf, 2, 3)]] void say(WarningEntry *w, const char *format, ...)
{
    va_list args, again;
    va_start(args, format);
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (n > 0) {
        w->text.resize(static_cast<size_t>(n));
        std::vsnprintf(w->text.data(), w->text.size() + 1, format, again);
    }
    va_end(again);
}

} // namespace

void warnlabel(const Token &label, int slot)
{
    if (!explaining)
        return;
    if (slot < 1 || slot > MAXLABELS)
        return;
    for (int s = labcnt < MAXLABELS ? labcnt : MAXLABELS; s >= 1; s--) {
        if (table->labs[s].idnbr != label.idnbr)
            continue;
        if (WarningEntry *w = add(WARN_LABELAGAIN, label.line, label.column, labplace[s])) {
            char n[MAXIDLEN + 1];
            // the new label ends with the innermost block, when the earlier
            // one was declared outside it, and the earlier one counts again
            const ProofEntry *inner = proofcnt >= 1 && proofcnt <= MAXPROOFS &&
                                              s <= pstack[proofcnt].labcnt
                                          ? &pstack[proofcnt]
                                          : nullptr;
            if (inner != nullptr)
                say(w,
                    "The label %s is declared again: up to the end of the %s of line "
                    "%ld it names this sentence, not the one of line %ld, which it "
                    "names again after that end",
                    name(label.idnbr, n, sizeof n), inner->kind == 1 ? "proof" : "now", inner->line,
                    labplace[s].line);
            else
                say(w,
                    "The label %s is declared again: from here on it names this "
                    "sentence, not the one of line %ld",
                    name(label.idnbr, n, sizeof n), labplace[s].line);
        }
        break;
    }
    labplace[slot] = {label.line, label.column};
    labaxiom[slot] = false;
    labcited[slot] = false;
}

void markaxiom(int slot)
{
    if (!explaining)
        return;
    if (slot >= 1 && slot <= MAXLABELS)
        labaxiom[slot] = true;
}

void markcited(int slot)
{
    if (!explaining)
        return;
    if (slot >= 1 && slot <= MAXLABELS)
        labcited[slot] = true;
}

void notereserve(int slot, const Token &var)
{
    if (!explaining)
        return;
    if (slot < 1 || slot > MAXPREDECL)
        return;
    resplace[slot] = {var.line, var.column};
    resused[slot] = false;
}

void markreserve(int slot)
{
    if (!explaining)
        return;
    if (slot >= 1 && slot <= MAXPREDECL)
        resused[slot] = true;
}

void warnarity(const Token &pred, int count)
{
    if (!explaining)
        return;
    int slot = pred.idnbr - 256;
    if (slot < 0 || slot >= NIDENTS)
        return;
    Arity &a = arities[slot];
    if (a.count == 0) {
        a = {count + 1, {pred.line, pred.column}, false};
        return;
    }
    if (a.count == count + 1 || a.warned)
        return;
    a.warned = true;
    if (WarningEntry *w = add(WARN_ARITY, pred.line, pred.column, a.at)) {
        char n[MAXIDLEN + 1];
        say(w,
            "The predicate %s has %d argument%s here and %d at line %ld: these are "
            "two different predicates",
            name(pred.idnbr, n, sizeof n), count, count == 1 ? "" : "s", a.count - 1, a.at.line);
    }
}

void finishwarnings()
{
    if (!explaining)
        return;
    int top = labcnt < MAXLABELS ? labcnt : MAXLABELS;
    char n[MAXIDLEN + 1];
    for (int s = 1; s <= top; s++) {
        if (!labaxiom[s] || labcited[s])
            continue;
        if (WarningEntry *w = add(WARN_UNUSEDAXIOM, labplace[s].line, labplace[s].column, {}))
            say(w, "The axiom %s is never cited", name(table->labs[s].idnbr, n, sizeof n));
    }
    int rtop = predeclcnt < MAXPREDECL ? predeclcnt : MAXPREDECL;
    for (int s = 1; s <= rtop; s++) {
        if (resused[s])
            continue;
        if (WarningEntry *w = add(WARN_UNUSEDRESERVE, resplace[s].line, resplace[s].column, {}))
            say(w, "The reservation of %s is never used",
                name(table->predecl[s].idnbr, n, sizeof n));
    }
}

void resetwarnings()
{
    warnings.clear();
    for (int s = 0; s <= MAXLABELS; s++) {
        labplace[s] = {};
        labaxiom[s] = labcited[s] = false;
    }
    for (int s = 0; s <= MAXPREDECL; s++) {
        resplace[s] = {};
        resused[s] = false;
    }
    for (Arity &a : arities)
        a = {0, {}, false};
}

void releasewarnings()
{
    std::vector<WarningEntry>().swap(warnings);
}

} // namespace quor

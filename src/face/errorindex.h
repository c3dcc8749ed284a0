// The error index: for every error and warning number the checker reports,
// what it means, its usual causes and how to fix it, with a short text
// that gives it.  The command line prints an entry (--explain-error N),
// docs/errors.md is generated from the same entries, and the faces link to
// the entry of each diagnostic (SARIF's helpUri, the language server's
// codeDescription, the playground).
#pragma once

#include <string>
#include <string_view>
#include <span>

namespace face
{

struct ErrorEntry {
    int number;
    const char *title; // the listing's message, or what a warning says
    const char *text;  // paragraphs separated by empty lines
    // A short text that gives this number when checked; empty for the
    // capacity limits, whose text says the limit and how to split a text.
    const char *example;
};

// Every entry, by number.
std::span<const ErrorEntry> errorindex();

// The entry of number n, or nullptr.
const ErrorEntry *errorentry(int n);

// The entry as --explain-error prints it: the title line, the paragraphs
// and, when there is one, "Example:" and the example indented by four.
std::string errorpage(const ErrorEntry &e);

// docs/errors.md: every entry under a heading of its own, anchored
// "error-N".
std::string errorsmarkdown();

// Where the entry of number n is read: QUOR_ERRORS_URL (the build's,
// docs/errors.md as installed by default) with "#error-N".
std::string errorurl(int n);

} // namespace face

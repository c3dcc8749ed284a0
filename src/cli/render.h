// How the command line shows its error lines to a person: the source line
// and a caret line under each error (--context), colour (--color) and the
// run's summary on standard error.  None of it ever reaches the listing.
#pragma once

#include <quorliand/check.h>
#include "textpos.h"

#include <string>
#include <string_view>

namespace render
{

enum class Color { automatic, always, never };

// Whether colour is used on the stream fd: always, never, or for auto a
// terminal with NO_COLOR unset or empty.
bool usecolor(Color mode, int fd);

struct Look {
    bool color = false;   // SGR escapes around the kinds and the caret
    bool context = false; // the source line and a caret line under each error
};

// "FILE:LINE:COL: KIND: MESSAGE\n" with KIND error, warning or note.
std::string line(const Look &look, const std::string &at, std::string_view kind,
                 std::string_view message);

// The source line of d and under it a caret at the display column col
// (1-based) with '~' under the rest of d's range on that line; tabs are
// expanded so that the caret stands under its character.  Empty without
// context, or when the line is past the text's end.
std::string context(const Look &look, const face::TextIndex &index, std::string_view text,
                    const quor::CheckDiagnostic &d, long col);

// "2 errors, 1 warning in 3 files\n".
std::string summary(long errors, long warnings, long files);

} // namespace render

namespace render
{

// --explain-error N: writes the error index's entry for N and returns the
// exit status (2 for a number with no entry, 4 for a write error).
int errorpage(const char *number);

} // namespace render

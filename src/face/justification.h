// Whether a place in a text is inside a justification being written, for
// completion: from the core's token records, so that a comment (which is
// no token) never reads as one.
#pragma once

#include <quorliand/check.h>

#include <string_view>

namespace face
{

// Whether the tokens before byte offset off of text are `by`, then names
// separated by commas, then a name being written (the cursor at its end or
// inside it) or a comma; never inside a comment.  r must have been checked
// with the index (its tokens).  Past the tokens of a check that a fatal
// error stopped, the text itself is read, its comments as blanks.
bool injustification(const quor::CheckResult &r, std::string_view text, long off);

} // namespace face

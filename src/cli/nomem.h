// What the command line writes for a FILE whose memory ran out outside the
// check, made without allocating: memory may still be short.
#pragma once

#include <cstdio>
#include <string_view>

namespace cli
{

// The JSON object of such a FILE, as --format=json writes a file whose
// check ran out of memory: verdict "unfinished", its fault, no listing.
// Each piece goes to put as it is made.
void unfinishedjson(std::string_view name, int status, void (*put)(void *, std::string_view),
                    void *to);

// The FILE's name on stream, a control character as '?' in it: for the
// message when even the quoted name cannot be made.
void rawname(std::FILE *stream, std::string_view name);

} // namespace cli

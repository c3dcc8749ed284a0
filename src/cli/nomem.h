// What the command line writes without allocating: for a FILE whose memory
// ran out outside the check (memory may still be short), and the large
// strings of JSON, streamed as they are encoded rather than held.
#pragma once

#include <cstdio>
#include <string_view>

namespace cli
{

// Where the pieces go, one after another.
struct Sink {
    void (*put)(void *to, std::string_view piece);
    void *to;
    void operator()(std::string_view piece) const { put(to, piece); }
};

// The contents of a JSON string for s (without its quotes), as the JSON
// library writes the string face::utf8(s): each byte that is not UTF-8 as
// U+FFFD, the quote, the backslash and the control characters escaped.
void jsonchars(std::string_view s, Sink out);

// s in base64, as face::base64 writes it.
void base64(std::string_view s, Sink out);

// The JSON object of such a FILE, as --format=json writes a file whose
// check ran out of memory: verdict "unfinished", its fault, no listing.
void unfinishedjson(std::string_view name, int status, Sink out);

// The FILE's name on stream, a control character as '?' in it: for the
// message when even the quoted name cannot be made.
void rawname(std::FILE *stream, std::string_view name);

} // namespace cli

// Reading the texts of the command line: a FILE or standard input, whole,
// within a bound on its size.
#pragma once

#include <optional>
#include <string>

namespace cli
{

// The bound --max-size has by default: far above any text a person writes.
constexpr long DEFAULT_MAXSIZE = 256L << 20;

// What reading a file gave: its text, or why there is none.
struct Input {
    enum Fault { none, unread, toolarge } fault = none;
    std::string text;
    std::string why; // the message for a fault, naming the file
};

// Reads a whole file, or standard input for "-", of at most maxsize bytes;
// a larger one is read no further than the bound.  name is how the file is
// called in messages.  Raises std::bad_alloc when the text cannot be held.
Input readtext(const std::string &file, const std::string &name, long maxsize);

// A size as --max-size takes it: a number of bytes, with an optional K, M
// or G (powers of 1024); nothing for anything else.
std::optional<long> parsesize(const std::string &s);

} // namespace cli

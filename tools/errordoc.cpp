// Writes docs/errors.md, the error index as a page, on standard output.
#include "errorindex.h"

#include <cstdio>

int main()
{
    std::string s = face::errorsmarkdown();
    return fwrite(s.data(), 1, s.size(), stdout) == s.size() && fflush(stdout) == 0 ? 0 : 1;
}

// The explanations of each text named on the command line, for the
// oracle's test of the case a "Not accepted" gives: for every diagnostic one
// line "FILE:LINE:COLUMN: message" and under it one line
// "FILE:LINE:COLUMN: note: text" per note.
#include "driver/check.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++) {
        std::ifstream f(argv[i], std::ios::binary);
        if (!f) {
            std::fprintf(stderr, "cannot open %s\n", argv[i]);
            return 2;
        }
        std::stringstream text;
        text << f.rdbuf();
        CheckResult r = checktext(text.str());
        for (const CheckDiagnostic &d : r.diagnostics) {
            std::printf("%s:%ld:%ld: %s\n", argv[i], d.line, d.column, d.message.c_str());
            for (const std::string &n : d.notes)
                std::printf("%s:%ld:%ld: note: %s\n", argv[i], d.line, d.column, n.c_str());
        }
    }
    return 0;
}

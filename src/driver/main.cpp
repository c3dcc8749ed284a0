// The checker: reads one mathematical text on standard input, checks it
// and writes the annotated listing on standard output.
#include "driver.h"
#include "../parser/parser.h"

#include <cstdio>
#include <cstdlib>

int main()
{
    readinput(stdin);
    init_environ();
    yyparse();
    werrs();
    fflush(stdout);
    return errcnt == 0 ? EXIT_OK : EXIT_SORRY;
}

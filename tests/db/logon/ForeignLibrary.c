/* A shared library that is no database client: loading it runs its constructor, which creates the
   file QX_FOREIGN_LIBRARY_MARK names. Tests give it to a logon as a client library and check that
   the file never appears. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void MarkLoaded(void) {
    const char* mark = getenv("QX_FOREIGN_LIBRARY_MARK");
    if (!mark || !*mark) return;
    FILE* f = fopen(mark, "w");
    if (f) fclose(f);
}

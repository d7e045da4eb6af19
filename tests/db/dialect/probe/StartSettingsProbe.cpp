// A program of its own for the import settings test: prints DefaultFieldType as this program has it
// when main starts, and, given "load", again after it asked for config.ini.
#include <cstdio>
#include <cstring>

#include "db/UDBImportSettings.h"

int main(int argc, char** argv) {
    using namespace quorlix;
    std::printf("start=%s\n", gDefaultFieldType.c_str());
    if (argc > 1 && std::strcmp(argv[1], "load") == 0) {
        LoadDBImportSettings();
        std::printf("loaded=%s\n", gDefaultFieldType.c_str());
    }
    return 0;
}

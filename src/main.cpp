#include <clocale>
#include <string>
#include <vector>

#include "app/UApp.h"
#include "app/USystemUtils.h"
#include "gui/UQuorlixApp.h"
#include "platform/rtl/USysUtils.h"

int main(int argc, char** argv) {
    using namespace quorlix;
    // Number and date texts are the program's own business, never the C locale's.
    std::setlocale(LC_ALL, "C");
    std::vector<std::string> params(argv + 1, argv + argc);
    SetProgramParams(params);
    // Passwords given as parameters are read: others on the machine need not see them in ps.
    HideParamPasswords(argc, argv);
    try {
        TQuorlix app;
        return app.Run();
    } catch (const EAbort&) {
        return 1;  // start-up failed; the report has been shown
    }
}

#include "db/UDBImportSettings.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>

#include "app/UAppConfig.h"
#include "platform/rtl/UIniFile.h"

namespace quorlix {

std::string gDefaultFieldType;
char gDecimalSeparator = '.';

namespace {

// The radix character of the locale the user's environment names (LC_ALL, LC_NUMERIC, LANG),
// independent of the locale the process runs in.
char LocaleDecimalSeparator() {
    char sep = '.';
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc) {
        const char* radix = nl_langinfo_l(RADIXCHAR, loc);
        if (radix && radix[0] && !radix[1]) sep = radix[0];
        freelocale(loc);
    }
    return sep;
}

}  // namespace

void LoadDBImportSettings() {
    gDecimalSeparator = LocaleDecimalSeparator();
    gDefaultFieldType.clear();
    std::string fileName = GetAppConfigPath("Quorlix") + "config.ini";
    struct stat st {};
    if (stat(fileName.c_str(), &st) != 0) return;
    TIniFile ini(fileName);
    gDefaultFieldType = ini.ReadString("DBImport", "DefaultFieldType", "");
    std::string sep = ini.ReadString("DBImport", "DecimalSeparator", "");
    if (!sep.empty()) gDecimalSeparator = sep[0];
}

}  // namespace quorlix

#pragma once
// The import defaults of "config.ini" section "DBImport" in the configuration folder, read by
// LoadDBImportSettings, which the program calls when it starts (no static initialiser reads them, so
// a program that does not ask keeps the defaults). The program never writes that section.
#include <string>

namespace quorlix {

// Key "DefaultFieldType": when not empty, the column type of a column whose type is not given,
// replacing the table creators' own default and the type map's "string" entry. Empty by default.
extern std::string gDefaultFieldType;
// The first character of key "DecimalSeparator" when that key is not empty, else the decimal
// separator of the user's locale.
extern char gDecimalSeparator;

class TDBImportSettings {};

// Resets both settings, then reads config.ini when it exists (an unreadable file raises).
void LoadDBImportSettings();

}  // namespace quorlix

/*
 * Gives the Access table creator its twelve column types with Text(255) as the default, its two
 * large-object types, the designer-to-DDL type names and the text of an auto-increment column.
 */
#include "db/dialect/UAccessTableCreator.h"

namespace quorlix {

void TAccessTableCreator::LoadDataTypes() {
    Fill(DataTypes, {"Text(255)", "Memo", "Number", "Integer", "DateTime", "Date", "Time", "TimeStamp",
                     "Currency", "AutoNumber", "YesNo", "OLE Object"});
    DefaultFieldType = "Text(255)";
}

void TAccessTableCreator::LoadLobTypes() { Fill(LobTypes, {"OLE Object", "Memo"}); }

// Any name other than these four passes through unchanged, so types already in DDL words, such as
// Memo or Currency, stay as written.
std::string TAccessTableCreator::MapFieldType(const std::string& type) {
    if (type == "Date/Time") return "DateTime";
    if (type == "AutoNumber") return "Counter";
    if (type == "Yes/No") return "YESNO";
    if (type == "OLE Object") return "LONGBINARY";
    return type;
}

std::string TAccessTableCreator::AddAutoIncrement(const std::string&) {
    return DBHelper->QuoteName(FieldInfo.Name) + " " + DBHelper->GetAutoIncrementClause();
}

}  // namespace quorlix

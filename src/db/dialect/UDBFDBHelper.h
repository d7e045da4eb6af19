#pragma once
// DBF files: names in [ ], no schema, no transactions, no upsert, no DEFAULT clauses.
#include <functional>

#include "db/dialect/UDBHelper.h"

namespace quorlix {

class TDBFDBHelper : public TDBHelper {
public:
    // A currency field (Y) keeps 4 digits after the point within its 64-bit range; a numeric
    // field's size counts characters (the sign and the point too) and its text fields bytes of the
    // table's code page, which the provider checks; a float field (F) keeps digits as a numeric
    // one does, no double.
    TColumnCapacity GetColumnCapacity(std::string_view declaredType, TFieldType type) const override;
    TDBFDBHelper() : TDBHelper(TDBKind::dkDBF) {}

    // The table alone: DBF has no schemas.
    std::string GetFullTableName(const std::string& schema, const std::string& table) const override;
    bool CanCountRecords(TUniConnection* connection, const std::string& sql) const override;
    // The first statement after a folder was opened may be refused so; it runs once more.
    bool RetriesOpenAfter(const std::string& message) const override;
    // Reads the "DBFFormat" option of the destination connection (GetDestConnection); nothing
    // happens while none is set.
    void AdjustFieldTypes(TStringList& fieldTypes) const override;
    // The rewrite for one DBF format ("dfAuto" and an empty one count as "dfdBaseVII"); none for
    // Visual FoxPro. varchar(n) becomes char(n) (varchar(255) char(254)), integer numeric, and
    // datetime date where the format has no timestamp field (all but dBase VII); double and float
    // stay, for the format's own double or floating field.
    static void AdjustFieldTypesForFormat(TStringList& fieldTypes, const std::string& dbfFormat);

    // Set by the object factory: the connection of the destination object set (not owned), or
    // null while there is none.
    static std::function<TUniConnection*()> GetDestConnection;

    // A name holds the characters of the code page its table is made in (the header keeps names
    // in it): NameCodePage, the iconv name; empty (or UTF-8) holds every character but NUL.
    bool NameHoldsChar(uint32_t ch) const override;
    std::string NameCodePage;
    // A table is a file, whose name is no text of its code page.
    bool TableNameHoldsChar(uint32_t ch) const override { return ch != 0; }
    // The code page a new table of the connection is made in, by its "CodePage" and "UseUnicode"
    // options (the provider's rule); CP1252 for an unknown word.
    static std::string NewTableCodePage(const TUniConnection& connection);
};

}  // namespace quorlix

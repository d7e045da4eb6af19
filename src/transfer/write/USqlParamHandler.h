#pragma once
// TSqlParamHandler: one unique SQL parameter name per selected column of a target and the
// expression that stands for the column's value in a statement: ":" + name, or the dialect's
// expression around it (a type conversion, a string-to-date function with the column's format).
//
// Invariant after Build: ParamNames and ParamExpressions hold one entry per entry of
// SelectedFieldNames, in the same order, and no two names are equal ignoring letter case. Every
// name is one parameter token of the SQL lexer, so a name is never a prefix match of another.
//
// The dialect and the date parser follow the database type of the field properties; they are
// made again whenever that type differs from the one they were made for.
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/UStringList.h"

namespace quorlix {

class TDBHelper;
class TDateFormatParser;
class TFieldProperties;

class TSqlParamHandler {
public:
    TSqlParamHandler();
    ~TSqlParamHandler();
    TSqlParamHandler(const TSqlParamHandler&) = delete;
    TSqlParamHandler& operator=(const TSqlParamHandler&) = delete;

    // Not owned; null until SetFieldProperties.
    TFieldProperties* FieldProperties = nullptr;
    // Of the properties' DBType; null until SetFieldProperties or for a type without a dialect.
    std::unique_ptr<TDBHelper> DBHelper;
    std::unique_ptr<TDateFormatParser> DateFormatParser;
    // Entry i: the parameter name of selected column i (without the colon).
    THashedStringList ParamNames;
    // Entry i: the parameter expression of selected column i.
    THashedStringList ParamExpressions;
    // Entry i: the source gives dates of its own in column i, which no date format reads (see
    // TValueFitter::DateSourceColumns).
    std::vector<bool> DateSourceColumns;

    void SetFieldProperties(TFieldProperties* fieldProperties);
    // BuildParamNames, then BuildParamExpressions. Raises an Exception naming the database type
    // when it has no SQL dialect.
    void Build();
    void BuildParamNames();
    void BuildParamExpressions();
    // The expression of column index, computed afresh.
    std::string GetParamExpression(int index);

private:
    // Makes the dialect and date parser of the properties' current type when they are missing or
    // were made for another type.
    void EnsureDialect();
    std::string DialectDBType;
    bool HasDialect = false;
};

// The extension (from the last "."), in any letter case, is ".xlsx", ".xlsb" or ".xlsm".
bool IsExcel2007FileName(const std::string& fileName);
// Every "'&" replaced by "&".
std::string RemoveQuoteBeforeAmpersand(const std::string& value);

}  // namespace quorlix

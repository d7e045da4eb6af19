#pragma once
// Substitution variables of the SQL window. A line that starts with the word DEFINE (in capitals,
// after leading blanks) defines values: "DEFINE city = "New York" n=3" gives city=New York and n=3.
// A reference is "&&" followed by letters, digits, "_" and "|"; each reference whose whole name is
// defined (names compared without letter case, a later definition winning) is replaced by the
// value, so a defined "a" never touches "&&ab". The DEFINE lines themselves leave the text that
// runs. Parameters of the statement are asked from the user one by one (AskValue).
//
// The tokenizer splits a DEFINE line as a command line is split: tokens end at blanks and control
// characters, a double quote starts a quoted part (quotes dropped) that may hold blanks.
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/UStringList.h"

namespace quorlix {

class TDefinedValuesParser {
public:
    // lines: the SQL text, changed in place by ApplyDefines (not owned).
    explicit TDefinedValuesParser(TStringList* lines) : Lines(lines) {}

    TStringList* Lines;   // not owned
    TStringList Values;   // name=value, in the order of definition
    TStringList Matches;  // scratch: the references found by the last ApplyDefines

    // Rebuilds Values from the DEFINE lines of Lines.
    void ParseDefines();
    // Replaces the references to defined names in Lines and removes the DEFINE lines.
    void ApplyDefines();
    // The value the user gives for a name (OnAskValue), or the empty text when the user cancels or
    // nobody can be asked.
    std::string AskValue(const std::string& name);
    // The value defined for name (last definition wins); false when none.
    bool FindValue(std::string_view name, std::string& value) const;

    // Asks the user: true with the typed value, false when cancelled. The window sets it to its
    // input box ("Set Value", Enter value for "<name>").
    std::function<bool(const std::string& name, std::string& value)> OnAskValue;

    // True for a line that is a DEFINE statement.
    static bool IsDefineLine(std::string_view line);
};

// The token that starts at or after pos (0-based byte offset), and the offset after it; token is
// empty at the end.
size_t GetNextParam(std::string_view text, size_t pos, std::string& token);
// The number of tokens after the first.
int StrParamCount(std::string_view text);
// Token index (the first is 0); empty beyond the last.
std::string StrParamStr(std::string_view text, int index);

}  // namespace quorlix

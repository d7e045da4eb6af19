#pragma once
// TCustomColumn: an extra source column whose value is picked out of the data: in the elements of
// an array, the element whose member at MatchPath has exactly MatchValue gives the value of its
// member at ValuePath. Paths are the enclosing array's path, "/" and the member name ("items/kind").
//
// Text form "Name;MatchPath;MatchValue;ValuePath"; a list is stored as the text forms joined by "|".
// Nothing is quoted, so no field may hold ";" or "|".
#include <memory>
#include <string>
#include <vector>

namespace quorlix {

struct TCustomColumn {
    std::string Name;
    std::string MatchPath;
    std::string MatchValue;
    std::string ValuePath;

    std::string ToString() const;
    // The trimmed text split at ";", the first four pieces taken (later ones ignored); fewer than
    // four pieces raise an Exception naming the text.
    void FromString(const std::string& text);
};

// Owned by the file source options; the readers borrow the list.
using TCustomColumnList = std::vector<std::unique_ptr<TCustomColumn>>;

// Clears list and appends one column per "|"-separated piece of the trimmed text.
void CustomColumnsFromString(const std::string& text, TCustomColumnList& list);
std::string CustomColumnsToString(const TCustomColumnList& list);
// Same count and, item by item, the same four fields (case-sensitive).
bool SameCustomColumns(const TCustomColumnList& a, const TCustomColumnList& b);
bool CustomColumnsContain(const std::string& name, const TCustomColumnList& list);
// The first column with that match path and value; nullptr when none.
const TCustomColumn* FindCustomColumn(const std::string& matchPath, const std::string& matchValue,
                                      const TCustomColumnList& list);

}  // namespace quorlix

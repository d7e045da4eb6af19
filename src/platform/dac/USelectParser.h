#pragma once
// What a data set needs to know to write its rows back: the one table a SELECT reads and which of
// its result columns are plain columns of that table. Only a plain single-table select counts
// ("select <items> from <table> [alias] [where ...] [order by ...] [limit ...]"); a join, a second
// table, DISTINCT, GROUP BY, HAVING, a set operation or SELECT INTO give no table.
#include <string>
#include <string_view>
#include <vector>

#include "platform/dac/USqlLexer.h"

namespace quorlix {

// One name as written: its text without quotes, and whether it was quoted (a quoted name is
// matched exactly, a plain one ignoring letter case).
struct TSqlName {
    std::string Text;
    bool Quoted = false;
};

// One item of the select list.
struct TSelectItem {
    bool Star = false;  // "*" or "qualifier.*": every column of the table, in catalog order
    TSqlName Column;    // a plain column (alias absent or the same name); empty Text: an expression
};

struct TSelectTarget {
    bool Found = false;
    std::string TableRef;         // the table as written in the statement ("sales"."orders")
    std::vector<TSqlName> Parts;  // its dotted parts, unquoted (schema ..., table last)
    std::vector<TSelectItem> Items;
};

TSelectTarget ParseSelectTarget(std::string_view sql, const TSqlLexRules& rules);

}  // namespace quorlix

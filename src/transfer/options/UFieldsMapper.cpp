/*
 * Matches source columns to destination fields and checks column maps. MakeDefaultFieldsMap reads
 * the two options objects and stores its result in FieldsMap through FieldsMapItemInfosToString.
 * Validate parses a map with ParseFieldsMapItemInfos and hands its rows to CheckColumnsMap. The
 * free functions work only on the name lists passed in. Comparisons that ignore letter case search
 * lowercased copies in a straight line, and the first hit wins.
 */
#include "transfer/options/UFieldsMapper.h"

#include "platform/rtl/USysUtils.h"
#include "transfer/options/UDestOptions.h"
#include "transfer/options/UFieldsMapStringTranslator.h"
#include "transfer/options/UJsonSourceOptions.h"
#include "transfer/options/USourceOptions.h"

namespace quorlix {

namespace {

// Both sides must already be lowercased; returns the first equal index.
int IndexOfLower(const std::vector<std::string>& lowerNames, const std::string& lowerName) {
    for (size_t i = 0; i < lowerNames.size(); ++i)
        if (lowerNames[i] == lowerName) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> LowerNames(const TStringList& names) {
    std::vector<std::string> lower;
    lower.reserve(names.Count());
    for (const std::string& n : names) lower.push_back(LowerCase(n));
    return lower;
}

// With no matcher in the destination the date format stays empty.
std::string SuggestFormat(TDestOptions& dest, const std::string& field, int column, const TSampleRows& rows) {
    return dest.DateFormatMatcher ? dest.DateFormatMatcher->SuggestDateFormat(field, column, rows)
                                  : std::string();
}

}  // namespace

void TFieldsMapper::MakeDefaultFieldsMap() {
    // A copy: the destination's list may be read again while suggesting formats.
    const TStringList destNames = DestOptions->GetSourceFieldNames();
    const std::vector<std::string> lowerDest = LowerNames(destNames);
    TFieldsMapItemInfos infos;
    const TStringList& meta = SourceOptions->MetaColumnNames;
    // destMatched marks the destination fields already taken. matched counts distinct fields, so
    // two columns that fold to the same name count once. Both of them map to that field, and
    // Validate then reports the pair as a duplicate.
    std::vector<bool> destMatched(destNames.Count(), false);
    std::vector<size_t> unmatched;
    size_t matched = 0;
    for (size_t i = 0; i < meta.Count(); ++i) {
        TFieldsMapItemInfo info;
        info.SourceField = meta[i];
        // For example, meta column "Id" finds destination "ID", and the entry takes "ID" as the
        // destination writes it.
        const int k = IndexOfLower(lowerDest, LowerCase(meta[i]));
        if (k >= 0) {
            info.Include = true;
            info.DestField = destNames[static_cast<size_t>(k)];
            info.DateFormat =
                SuggestFormat(*DestOptions, info.DestField, static_cast<int>(i), SourceOptions->SampleRows);
            if (!destMatched[static_cast<size_t>(k)]) ++matched;
            destMatched[static_cast<size_t>(k)] = true;
        } else {
            // No destination of this product accepts new fields, so an unmatched column stays out.
            unmatched.push_back(i);
        }
        infos.push_back(std::move(info));
    }
    // The columns of a JSON file are often named by the file, not by the table: when the counts
    // agree, the columns left over go to the fields left over at the same position.
    if (dynamic_cast<TJsonSourceOptions*>(SourceOptions) && !unmatched.empty() &&
        matched < destNames.Count() && meta.Count() == destNames.Count()) {
        for (size_t g : unmatched) {
            if (destMatched[g]) continue;
            TFieldsMapItemInfo info;
            info.Include = true;
            info.SourceField = meta[g];
            info.DestField = destNames[g];
            info.DateFormat =
                SuggestFormat(*DestOptions, info.DestField, static_cast<int>(g), SourceOptions->SampleRows);
            infos.push_back(std::move(info));
        }
    }
    FieldsMap = FieldsMapItemInfosToString(infos);
}

// Rows are checked with letter case ignored; the message is cleared first, so it is empty on
// success.
void TFieldsMapper::Validate(const std::string& fieldsMap, std::string& message) {
    message.clear();
    TFieldsMapItemInfos infos;
    ParseFieldsMapItemInfos(fieldsMap, infos);
    std::vector<TColumnMapRow> rows;
    for (const TFieldsMapItemInfo& info : infos) rows.push_back({info.Include, info.DestField});
    const TColumnMapCheck check = CheckColumnsMap(rows, true);
    switch (check.Fault) {
        case TColumnMapFault::None: break;
        case TColumnMapFault::MissingDest: message = "please config field #" + IntToStr(check.Row); break;
        case TColumnMapFault::NoneIncluded: message = "please select fields"; break;
        case TColumnMapFault::Duplicate:
            message = "Destination field #" + IntToStr(check.Row) +
                      " should not same as destination field #" + IntToStr(check.EarlierRow) +
                      " please change it";
            break;
    }
}

// Checks run in a fixed order: a missing destination (the first included row without one), then no
// row included, then duplicates by pairwise search. Excluded rows are never faulted. For example,
// rows (included,"A"), (excluded,""), (included,"a") with ignoreCase give Duplicate, Row 3,
// EarlierRow 1.
TColumnMapCheck CheckColumnsMap(const std::vector<TColumnMapRow>& rows, bool ignoreCase) {
    TColumnMapCheck check;
    bool any = false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].Include) continue;
        any = true;
        if (rows[i].Dest.empty()) {
            check.Fault = TColumnMapFault::MissingDest;
            check.Row = static_cast<int>(i) + 1;
            return check;
        }
    }
    if (!any) {
        check.Fault = TColumnMapFault::NoneIncluded;
        return check;
    }
    auto same = [ignoreCase](const std::string& a, const std::string& b) {
        return ignoreCase ? SameText(a, b) : a == b;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].Include) continue;
        for (size_t j = i + 1; j < rows.size(); ++j) {
            if (rows[j].Include && same(rows[i].Dest, rows[j].Dest)) {
                check.Fault = TColumnMapFault::Duplicate;
                check.Row = static_cast<int>(j) + 1;
                check.EarlierRow = static_cast<int>(i) + 1;
                return check;
            }
        }
    }
    return check;
}

// Only the ends are trimmed; inner blanks stay. For example, "Orders (EU).csv" becomes "Orders
// EU_csv".
std::string MakeValidTableName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        switch (c) {
            case '.':
            case ':':
            case '\\':
            case '/': out += '_'; break;
            case '(':
            case ')':
            case '[':
            case ']':
            case '{':
            case '}': break;
            default: out += c;
        }
    }
    return Trim(out);
}

std::vector<int> MatchColumnsToFields(const TStringList& sourceColumns, const TStringList& fieldNames) {
    const std::vector<std::string> lowerFields = LowerNames(fieldNames);
    std::vector<int> match(sourceColumns.Count(), -1);
    bool any = false;
    for (size_t j = 0; j < sourceColumns.Count(); ++j) {
        // For example, column "Unit Price" misses field "unit_price" on the first lookup and hits
        // it on the second. Nothing stops two columns from matching the same field.
        const std::string candidate = MakeValidTableName(sourceColumns[j]);
        int k = IndexOfLower(lowerFields, LowerCase(candidate));
        if (k < 0) k = IndexOfLower(lowerFields, LowerCase(ReplaceAll(candidate, " ", "_")));
        match[j] = k;
        any = any || k >= 0;
    }
    // The position fallback applies only when not a single column matched.
    if (!any && !sourceColumns.Empty() && fieldNames.Count() == sourceColumns.Count())
        for (size_t j = 0; j < match.size(); ++j) match[j] = static_cast<int>(j);
    return match;
}

// The four passes try the created name exactly, the own name exactly, then the same two ignoring
// case. When createdNames is shorter, the own name fills both slots. Earlier columns claim fields
// first: with fields "name" and columns "Name","name", column 0 takes the field on pass 2 and
// column 1 gets -1.
std::vector<int> MatchColumnsByName(const TStringList& sourceColumns, const TStringList& createdNames,
                                    const TStringList& fieldNames) {
    std::vector<int> match(sourceColumns.Count(), -1);
    std::vector<bool> taken(fieldNames.Count(), false);
    for (size_t i = 0; i < sourceColumns.Count(); ++i) {
        const std::string* names[] = {i < createdNames.Count() ? &createdNames[i] : &sourceColumns[i],
                                      &sourceColumns[i]};
        for (int pass = 0; pass < 4 && match[i] < 0; ++pass) {
            const std::string& name = *names[pass % 2];
            for (size_t k = 0; k < fieldNames.Count(); ++k) {
                if (taken[k] || !(pass < 2 ? fieldNames[k] == name : SameText(fieldNames[k], name))) continue;
                match[i] = static_cast<int>(k);
                taken[k] = true;
                break;
            }
        }
    }
    return match;
}

// For example, item "Order Lines" finds a table "order_lines" on the second lookup.
int FindDefaultTable(const TStringList& tables, const std::string& itemName) {
    const std::vector<std::string> lower = LowerNames(tables);
    int k = IndexOfLower(lower, LowerCase(itemName));
    if (k < 0) k = IndexOfLower(lower, LowerCase(ReplaceAll(itemName, " ", "_")));
    return k;
}

}  // namespace quorlix

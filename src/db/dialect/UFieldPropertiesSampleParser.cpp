/*
 * Reads the first rows of a source and writes what they show into the caller's column lists.
 * DetectDateFormats fills in "Auto Detect" formats, ReadSourceSample rebuilds the date/time, date
 * format and number lists, and ReadSourceSampleForFieldTypes rebuilds the name-to-type map. All
 * three reach the sample through Rows(), which gives an empty sample while SampleRows is unset.
 * The two Read methods decide what is a date column through DateColumnFormat, so both judge dates
 * alike. Lists and the date parser are checked with Require only once a method gets past its
 * empty-sample return, except FieldTypes and FieldNames, which the type pass resets even for an
 * empty sample.
 */
#include "db/dialect/UFieldPropertiesSampleParser.h"

#include "app/UDBUtil.h"
#include "db/dialect/UDateFormatParser.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

// The empty sample Rows() returns by reference when SampleRows is null, so callers never test the
// pointer.
const TSampleRows kNoRows;

// Throws with the missing member's name, so a caller that forgot to set a list learns which one.
void Require(const void* p, const char* what) {
    if (!p) throw Exception(std::string("TFieldPropertiesSampleParser: ") + what + " is not set");
}

}  // namespace

const TSampleRows& TFieldPropertiesSampleParser::Rows() const { return SampleRows ? *SampleRows : kNoRows; }

bool TFieldPropertiesSampleParser::NeedsSample() const {
    if (!FieldProperties.DateFormats) return false;
    const TStringList& formats = *FieldProperties.DateFormats;
    for (size_t i = 0; i < formats.Count(); ++i)
        if (IsAutoDetect(formats.ValueFromIndex(i))) return true;
    return false;
}

// A detected text counts as a date format only if it survives every test here. "CANNOT DETECT" is
// rejected in any letter case, and any text holding "EXCEL" is rejected too. Only the exact texts
// "yyyymm" and "yymmdd" are rejected, so "YYYYMM" passes.
std::string TFieldPropertiesSampleParser::DateColumnFormat(size_t column) const {
    const std::string raw = DateFormatParser->DetectColumnRawFormat(Rows(), column);
    if (raw.empty() || SameText(raw, "CANNOT DETECT") || UpperCase(raw).find("EXCEL") != std::string::npos ||
        raw == "yyyymm" || raw == "yymmdd")
        return std::string();
    return raw;
}

void TFieldPropertiesSampleParser::DetectDateFormats() {
    TStringList* formats = FieldProperties.DateFormats;
    // Without formats or rows nothing is done, so SourceFieldNames and the parser need not be set.
    if (!formats || formats->Empty() || Rows().empty()) return;
    Require(FieldProperties.SourceFieldNames, "SourceFieldNames");
    Require(DateFormatParser, "DateFormatParser");
    // The first row's width bounds the column index; a name found beyond it (say index 5 in a
    // 3-column sample) is skipped.
    const size_t width = Rows()[0].size();
    for (size_t i = 0; i < formats->Count(); ++i) {
        if (!IsAutoDetect(formats->ValueFromIndex(i))) continue;
        const int c = FieldProperties.SourceFieldNames->IndexOf(formats->Names(i));
        if (c < 0 || static_cast<size_t>(c) >= width) continue;
        // Stores what DetectColumnFormat returns as it is, unlike the Read methods, which pass the
        // raw format through DateColumnFormat's filter.
        formats->SetValueFromIndex(i, DateFormatParser->DetectColumnFormat(Rows(), static_cast<size_t>(c)));
    }
}

void TFieldPropertiesSampleParser::ReadSourceSample() {
    if (Rows().empty()) return;
    const TSampleFieldLists& p = FieldProperties;
    Require(p.SourceFieldNames, "SourceFieldNames");
    Require(p.FieldNames, "FieldNames");
    Require(p.DateTimeFields, "DateTimeFields");
    Require(p.DateFormats, "DateFormats");
    Require(p.NumberFields, "NumberFields");
    Require(DateFormatParser, "DateFormatParser");
    // The three lists are cleared only when the sample has rows; with no rows they keep what they
    // held.
    p.DateTimeFields->Clear();
    p.DateFormats->Clear();
    p.NumberFields->Clear();
    const size_t width = Rows()[0].size();
    for (const std::string& name : *p.FieldNames) {
        const int c = p.SourceFieldNames->IndexOf(name);
        if (c < 0 || static_cast<size_t>(c) >= width) continue;
        const std::string raw = DateColumnFormat(static_cast<size_t>(c));
        // Dates are tested first, so a column with a usable date format is never also listed as a
        // number.
        if (!raw.empty()) {
            p.DateTimeFields->Add(name);
            p.DateFormats->SetValue(name, DateFormatParser->ConvertFormat(raw));
        } else if (IsNumberColumn(Rows(), static_cast<size_t>(c))) {
            p.NumberFields->Add(name);
        }
    }
    // With a type map, source columns already typed as date/time join DateTimeFields even when the
    // sample showed no date. IndexOf keeps a name listed by the sample from appearing twice.
    if (!p.FieldTypes) return;
    for (const std::string& name : *p.SourceFieldNames) {
        const auto it = p.FieldTypes->find(name);
        if (it != p.FieldTypes->end() && IsDateTimeFieldType(it->second) &&
            p.DateTimeFields->IndexOf(name) < 0)
            p.DateTimeFields->Add(name);
    }
}

void TFieldPropertiesSampleParser::ReadSourceSampleForFieldTypes() {
    const TSampleFieldLists& p = FieldProperties;
    Require(p.FieldTypes, "FieldTypes");
    Require(p.FieldNames, "FieldNames");
    TFieldTypeDictionary& types = *p.FieldTypes;
    types.clear();
    // Every target name starts as ftString. A repeated name gets "_1" appended until free: "a",
    // "a", "a" become "a", "a_1", "a_1_1".
    for (const std::string& fieldName : *p.FieldNames) {
        std::string name = fieldName;
        while (types.count(name)) name += "_1";
        types[name] = ftString;
    }
    // With no rows every column stays ftString.
    if (Rows().empty()) return;
    Require(p.SourceFieldNames, "SourceFieldNames");
    Require(DateFormatParser, "DateFormatParser");
    const int width = static_cast<int>(Rows()[0].size());
    for (const std::string& name : *p.FieldNames) {
        const int c = p.SourceFieldNames->IndexOf(name);
        // With width 3, index 3 throws ("FieldIndex: 3 >  Source Column Count: 3 - 1"). A name not
        // found (-1) never throws, since -1 is not greater than width - 1 for any width of 0 or
        // more.
        if (c > width - 1)
            throw Exception(
                "Column Count should not > " + IntToStr(width) + "\r\n" +
                " TFieldPropertiesSampleParser.ReadSourceSampleForFieldTypes, FieldName: " + name +
                " FieldIndex: " + IntToStr(c) + " > " + " Source Column Count: " + IntToStr(width) + " - 1");
        if (c < 0) continue;
        const size_t column = static_cast<size_t>(c);
        // The date format is looked up only for columns that are not long text, which become
        // ftMemo whatever they hold.
        const std::string raw = HasLongTextColumn(Rows(), column) ? std::string() : DateColumnFormat(column);
        // The first test that holds picks the type: memo, then date (ftTimeStamp when the
        // converted format has "ff", else ftDateTime), integer, 64-bit integer, float. A column
        // that fails all of them keeps ftString.
        if (HasLongTextColumn(Rows(), column))
            types[name] = ftMemo;
        else if (!raw.empty())
            types[name] = DateFormatParser->ConvertFormat(raw).find("ff") != std::string::npos ? ftTimeStamp
                                                                                               : ftDateTime;
        else if (IsIntegerColumn(Rows(), column))
            types[name] = ftInteger;
        else if (IsInt64Column(Rows(), column))
            types[name] = ftLargeint;
        else if (IsFloatColumn(Rows(), column))
            types[name] = ftFloat;
    }
}

}  // namespace quorlix

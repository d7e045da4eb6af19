/*
 * Keeps the destination's per-column lists in step with the field map and orders the writer's
 * setup. The writer exists from AfterConstruction onward, and PrepareConvert then checks,
 * refreshes and configures it, in that order.
 */
#include "transfer/options/UDestOptions.h"

namespace quorlix {

TDestOptions::TDestOptions() = default;
TDestOptions::~TDestOptions() = default;

void TDestOptions::AfterConstruction() {
    TDataConvertModel::AfterConstruction();
    // Made here rather than in the constructor, because a virtual call during construction would
    // not reach the subclass's CreateDataWriter.
    OwnedWriter = CreateDataWriter();
}

void TDestOptions::PrepareConvert() {
    // Checking first lets an unwritable destination raise before Refresh runs or the writer is
    // configured.
    CheckWritable();
    Refresh();
    ConfigDataWriter();
}

void TDestOptions::ClearDestItemInfos() {
    FieldNames.Clear();
    DateFormats.Clear();
    NullIfs.Clear();
    NumericFields.Clear();
}

void TDestOptions::AddDestItemInfo(const TDestItemInfo& info) {
    // IndexOf keeps a listed name from being added twice. DateFormats and NullIfs are keyed by
    // name, so a repeated name overwrites its value there.
    if (FieldNames.IndexOf(info.Name) < 0) FieldNames.Add(info.Name);
    // The date format is dropped when there is no matcher or it does not allow one for the field.
    if (!info.Name.empty() && !info.DateFormat.empty() && DateFormatMatcher &&
        DateFormatMatcher->AllowsDateFormat(info.Name))
        DateFormats.SetValue(info.Name, info.DateFormat);
    if (!info.NullIf.empty()) NullIfs.SetValue(info.Name, info.NullIf);
    if (info.IsNumeric) NumericFields.Add(info.Name);
}

void TDestOptions::AppendDestItemInfo(const TDestItemInfo& info) {
    FieldNames.Add(info.Name);
    if (!info.DateFormat.empty()) DateFormats.SetValue(info.Name, info.DateFormat);
    if (!info.NullIf.empty()) NullIfs.SetValue(info.Name, info.NullIf);
    if (info.IsNumeric) NumericFields.Add(info.Name);
}

bool SameDestItemInfos(const TDestOptions& a, const TDestOptions& b) {
    return a.FieldNames.Text() == b.FieldNames.Text() && a.DateFormats.Text() == b.DateFormats.Text() &&
           a.NullIfs.Text() == b.NullIfs.Text();
}

}  // namespace quorlix

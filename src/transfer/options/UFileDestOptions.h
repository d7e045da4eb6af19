#pragma once
// The destination side of a transfer whose target is a file: TDestFileOptions holds the file name
// and its encoding; TFileDestOptions combines them with the option model of one export format and
// the destination's column lists, saves and loads all of them in the session's section, checks that
// the file can be written and configures the format's writer. No transfer kind of this product
// creates one: a concrete file destination derives from it and fills the column lists
// (InitDestItemInfos).
//
// Session keys, in the order written: those of TDestFileOptions, the format's, then "Fields"; each
// in the key table beside its model.
#include <memory>
#include <string>

#include "transfer/base/UDataConvertModel.h"
#include "transfer/base/USessionKeys.h"
#include "transfer/options/UDestOptions.h"

namespace quorlix {

class TFileExportOptions;

class TDestFileOptions : public TKeyedModel<TDestFileOptions> {
public:
    std::string DestFile;
    // An encoding display name.
    std::string Encoding;

    // "DestFile", else the older "DataFile"; "Encoding", else the older "UseUnicode" (True gives
    // "Unicode", False "ANSI"), always turned into its display name.
    static std::span<const TSessionKey<TDestFileOptions>> SessionKeys();
    std::string ClassName() const override { return "TDestFileOptions"; }
};

class TFileDestOptions : public TKeyedModel<TFileDestOptions, TDestOptions> {
public:
    // formatName: "Excel", "Txt", "Csv", "Tsv", "Json", "Xml", "Html" or "Sql"; another name raises
    // the export options factory's error.
    explicit TFileDestOptions(std::string formatName);
    ~TFileDestOptions() override;

    std::unique_ptr<TDestFileOptions> DestFileOptions;
    std::unique_ptr<TFileExportOptions> ExportOptions;
    const std::string FormatName;

    TDataWriter* DataWriter() const override;
    static std::span<const TSessionKey<TFileDestOptions>> SessionKeys();
    std::string ClassName() const override { return "TFileDestOptions"; }

    // The writer is made by ConfigDataWriter.
    std::unique_ptr<TDataWriter> CreateDataWriter() override { return nullptr; }
    void FreeDataWriter() override;
    // Raises "Cannot write "<file>" now, it maybe opened in other programs." when the file exists
    // and cannot be opened for writing, or is missing and its folder cannot be written.
    void CheckWritable() override;
    void ConfigDataWriter() override;
    void AdjustForNTo1(const TStringList& columnNames) override;
    // "File: " + file + " " + the format's description suffix.
    std::string GetItemName() override;
    // The file name without its folder.
    std::string GetItemShortName() override;
    std::string GetDestFileName() const;

    // The "Fields" text of the destination's columns.
    std::string FieldsText() const;
    // The columns of a "Fields" text replace the destination's (an empty text keeps them).
    void LoadFieldsText(const std::string& fields);
};

}  // namespace quorlix

#pragma once
// The option models of the product for the check of their rows (ModelRowsCheck.h): every class a
// session or a file kind makes, and the changes of the rows whose form gives none (rows of
// functions, texts of a form of their own). A test adds those that need its servers.
#include <memory>

#include "ModelRowsCheck.h"
#include "app/UTextFileUtil.h"
#include "transfer/base/ULobConvertOptions.h"
#include "transfer/file/UCustomColumn.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UDestTableOptions.h"
#include "transfer/options/UFileDestOptions.h"
#include "transfer/options/UFileExportOptions.h"
#include "transfer/options/UItemMapOptions.h"
#include "transfer/options/UJsonSourceOptions.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"
#include "transfer/options/UMongoCollectionsChoiceOptions.h"
#include "transfer/options/USchemaContainOptions.h"
#include "transfer/options/USourceItemsOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/options/UTableDestOptions.h"
#include "transfer/options/UTableItemMapDestColumnOptions.h"
#include "transfer/options/UTableSourceOptions.h"

namespace quorlix::test {

inline TModelRows ProductModelRows() {
    TModelRows rows;
    rows.Model<TConvertTypeOptions>()
        .Model<TConvertMiscOptions>()
        .Model<TConvertRowsSelectOptions>()
        .Model<TBlobUnloadOptions>()
        .Model<T1ItemSourceSetOptions>()
        .Model<TNItemSourceSetOptions>()
        .Model<TMongoCollectionSourceOptions>()
        .Model<TMongoQuerySourceOptions>()
        .Model<TMongoCollectionsChoiceOptions>()
        .Model<TSourceItemsOptions>()
        .Model<T1ItemDestSetOptions>()
        .Model<TNItemDestSetOptions>()
        .Model<TTableDestOptions>()
        .Model<TDestSchemaOptions>()
        .Model<TDestTableOptions>()
        .Model<TDestBatchDBOptions>()
        .Model<TSchemaContainOptions>()
        .Model<T1To1ItemMapOptions>()
        .Model<TNTo1ItemMapOptions>()
        .Model<TNToNItemMapOptions>()
        .Model<TMongoCollectionItemMapSourceColumnOptions>()
        .Model<TIncludeAllSourceColumnOptions>()
        .Model<TTableItemMapDestColumnOptions>()
        .Model<TTableSourceOptions>()
        .Model<TSourceSchemaOptions>()
        .Model<TSourceTableOptions>()
        .Model<TJsonSourceOptions>()
        .Model<TDestFileOptions>()
        .Model<TExcelExportOptions>()
        .Model<TTxtExportOptions>()
        .Model<TJsonExportOptions>()
        .Model<TXmlExportOptions>()
        .Model<THtmlExportOptions>()
        .Model<TSqlExportOptions>();
    rows.Change<TSourceOptions>("Columns", [](auto& o) { o.Columns.Add("0"); });
    rows.Change<TSourceOptions>("SelectedColumnNames", [](auto& o) { o.SelectedColumnNames.Add("code"); });
    rows.Change<TSourceItemsOptions>("SelectedItems", [](auto& o) { o.Items.Add("orders"); });
    // The choice of rows is one of two words.
    rows.Change<TConvertRowsSelectOptions>("LoadRowsType", [](auto& o) { o.LoadRowsType = "Part"; });
    // The load types are a list of words; the update key counts for those that match rows by it.
    rows.Change<TDestTableOptions>("LoadType", [](auto& o) { o.LoadType = "Upsert"; });
    rows.Change<TDestTableOptions>(
        "UpdateKey", [](auto& o) { o.UpdateKey = "code"; }, [](auto& o) { o.LoadType = "Upsert"; });
    rows.Change<TDestTableOptions>("SaveTo", [](auto& o) { o.SaveTo = "SQL File"; });
    rows.Change<TDestBatchDBOptions>("LoadType", [](auto& o) { o.LoadType = "Append"; });
    rows.Change<TTableDestOptions>("DestFields", [](auto& o) {
        o.AppendDestItemInfo({"code", "", "-", false});
    });
    rows.Change<TFileSourceOptions>("SourceFile", [](auto& o) { o.SetSourceFileName("orders.json"); });
    rows.Change<TFileSourceOptions>(
        "CustomColumns", [](auto& o) { CustomColumnsFromString("kind;type;a;value", o.CustomColumns); });
    rows.Table<TFileSourceOptions>("ProxySettings", &TFileSourceOptions::ProxySettings);
    rows.Change<TJsonSourceOptions>("SourceEncodingName", [](auto& o) { o.SourceEncoding = "UTF-8"; });
    rows.Change<TDestFileOptions>("Encoding", [](auto& o) { o.Encoding = EncodingDisplayName("ucs2le"); });
    rows.Change<TFileDestOptions>("Fields", [](auto& o) { o.AppendDestItemInfo({"code", "", "-", false}); });
    return rows;
}

}  // namespace quorlix::test

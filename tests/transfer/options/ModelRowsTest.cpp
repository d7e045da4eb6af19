// Every row of the key tables of the option models that load without a server: each compared row
// tells two models apart and comes back from a save and load, or says why not (ModelRowsCheck.h).
// The models of the sessions, which read the servers when they load, are checked by the end-to-end
// session tests.
#include <gtest/gtest.h>

#include "ProductModelRows.h"
#include "QxTestEnv.h"

namespace quorlix {
namespace {

using test::CheckModelRows;
using test::TRowsSubject;

// A file destination of one of the formats (no kind of this product makes one), with an encoding
// chosen: an empty one reads back as ANSI, as older files that said "UseUnicode" did.
class TFileDest : public TFileDestOptions {
public:
    explicit TFileDest(std::string formatName) : TFileDestOptions(std::move(formatName)) {
        DestFileOptions->Encoding = EncodingDisplayName("utf8");
    }
    void InitDestItemInfos() override {}
};

template <class M, class... A>
TRowsSubject Subject(const char* name, A... args) {
    return {name, [args...]() -> std::shared_ptr<TDataConvertModel> { return NewModel<M>(args...); },
            nullptr};
}

class StandaloneModelRows : public ::testing::TestWithParam<TRowsSubject> {
protected:
    test::TTempConfigHome Home;
    test::TTempDir Dir;
};

TEST_P(StandaloneModelRows, EachRowIsComparedAndComesBackOrSaysWhyNot) {
    CheckModelRows(test::ProductModelRows().Model<TFileDest>(), GetParam(), Dir.File("session.uld"));
}

INSTANTIATE_TEST_SUITE_P(
    Models, StandaloneModelRows,
    ::testing::Values(Subject<TConvertTypeOptions>("ConvertType"), Subject<TConvertMiscOptions>("Misc"),
                      Subject<TConvertRowsSelectOptions>("RowsSelect"),
                      Subject<TBlobUnloadOptions>("BlobUnload"), Subject<TSourceItemsOptions>("SourceItems"),
                      Subject<TIncludeAllSourceColumnOptions>("IncludeAllSourceColumns"),
                      Subject<TDestSchemaOptions>("DestSchema"), Subject<TDestTableOptions>("DestTable"),
                      Subject<TDestBatchDBOptions>("DestBatchDB"), Subject<TTableDestOptions>("TableDest"),
                      Subject<TSchemaContainOptions>("SchemaContain"),
                      Subject<TJsonSourceOptions>("JsonSource"),
                      Subject<TFileDest>("ExcelFile", std::string("Excel")),
                      Subject<TFileDest>("TxtFile", std::string("Txt")),
                      Subject<TFileDest>("CsvFile", std::string("Csv")),
                      Subject<TFileDest>("JsonFile", std::string("Json")),
                      Subject<TFileDest>("XmlFile", std::string("Xml")),
                      Subject<TFileDest>("HtmlFile", std::string("Html")),
                      Subject<TFileDest>("SqlFile", std::string("Sql"))),
    [](const auto& info) { return info.param.Name; });

}  // namespace
}  // namespace quorlix

/*
 * Checks how TConvertTypeOptions works out a conversion's types. CreateByName splits a name at
 * "To" into source and destination types and reports one of three kinds. GetSectionName and
 * CreateFromFile pick the section to read from a session file. GetUnloadDestType chooses a
 * destination type for an unload. Clone fills in types left empty, and SameAs compares two models.
 * Each file test writes a temporary session file with CRLF line ends and then reads it back.
 */
#include "transfer/options/UConvertTypeOptions.h"

#include <gtest/gtest.h>

#include "QxTestEnv.h"
#include "platform/rtl/UProgrammingError.h"
#include "transfer/options/UConvertMiscOptions.h"

using namespace quorlix;
using quorlix::test::TTempDir;
using quorlix::test::WriteWholeFile;

namespace {

// One row of the table: the name passed to CreateByName, the source and destination types it must
// split into, and the three kind flags expected back.
struct TKindCase {
    const char* Name;
    const char* Source;
    const char* Dest;
    bool OneToOne, NToOne, NToN;
};
// Lets gtest print a failing case by its Name instead of dumping the struct's bytes.
void PrintTo(const TKindCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Name); }

class ConvertTypeByName : public ::testing::TestWithParam<TKindCase> {};

TEST_P(ConvertTypeByName, SplitsAtTheFirstToAndTellsTheKind) {
    const TKindCase& c = GetParam();
    auto o = TConvertTypeOptions::CreateByName(c.Name);
    EXPECT_EQ(o->ConvertType, c.Name);
    EXPECT_EQ(o->SourceType, c.Source);
    EXPECT_EQ(o->DestType, c.Dest);
    EXPECT_EQ(o->SourceStoreType, "");
    EXPECT_EQ(o->IsOneToOne(), c.OneToOne);
    EXPECT_EQ(o->IsNToOne(), c.NToOne);
    EXPECT_EQ(o->IsNToN(), c.NToN);
}

// The last two rows show that an empty name and a name with no "To" leave both types empty and
// still report one-to-one.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ConvertTypeByName,
    ::testing::Values(
        TKindCase{"MongoCollectionToTable", "MongoCollection", "Table", true, false, false},
        TKindCase{"MongoQueryToTable", "MongoQuery", "Table", true, false, false},
        TKindCase{"MongoCollectionSetToTable", "MongoCollectionSet", "Table", false, true, false},
        TKindCase{"MongoCollectionSetToTableSet", "MongoCollectionSet", "TableSet", false, false, true},
        // A single source into a set matches no kind; the factories reject it.
        TKindCase{"MongoCollectionToTableSet", "MongoCollection", "TableSet", true, false, false},
        TKindCase{"", "", "", true, false, false}, TKindCase{"Nothing", "", "", true, false, false}));

// Dir is declared before File, so the temporary directory exists before File asks it for a path
// inside it.
class ConvertTypeFile : public ::testing::Test {
protected:
    TTempDir Dir;
    std::string File = Dir.File("s.uld");
};

TEST_F(ConvertTypeFile, SectionIsTheFirstKnownHeaderInAnyLetterCase) {
    WriteWholeFile(
        File, "[CONVERT]\r\nConvertType=MongoQueryToTable\r\nSourceType=MongoQuery\r\nDestType=Table\r\n");
    // The header is written as "[CONVERT]" but comes back as "Convert", so the section name is
    // reported in its known spelling, not as the file wrote it.
    EXPECT_EQ(TConvertTypeOptions::GetSectionName(File), "Convert");
    auto o = TConvertTypeOptions::CreateFromFile(File);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->ConvertType, "MongoQueryToTable");
    EXPECT_EQ(o->SourceType, "MongoQuery");

    // This file has a Convert section without a ConvertType key, followed by a Load section;
    // GetSectionName reports Load, and CreateFromFile reads its SourceType.
    WriteWholeFile(
        File,
        "[Convert]\r\nSourceType=MongoQuery\r\nDestType=Table\r\n[Load]\r\nSourceType=A\r\nDestType=B\r\n");
    EXPECT_EQ(TConvertTypeOptions::GetSectionName(File), "Load");
    o = TConvertTypeOptions::CreateFromFile(File);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->SourceType, "A");

    // A file whose only section has an unknown name gives an empty section name and no options
    // object.
    WriteWholeFile(File, "[Other]\r\nSourceType=MongoQuery\r\n");
    EXPECT_EQ(TConvertTypeOptions::GetSectionName(File), "");
    EXPECT_FALSE(TConvertTypeOptions::CreateFromFile(File));
}

TEST_F(ConvertTypeFile, IncompleteTypeGivesNothing) {
    // ConvertType and DestType without SourceType count as incomplete, so CreateFromFile returns
    // nothing instead of raising.
    WriteWholeFile(File, "[Convert]\r\nConvertType=MongoQueryToTable\r\nDestType=Table\r\n");
    EXPECT_FALSE(TConvertTypeOptions::CreateFromFile(File));
}

TEST_F(ConvertTypeFile, UnreadableFileRaises) {
    // A missing file raises EInOutError instead of reading as an empty file.
    EXPECT_THROW(TConvertTypeOptions::GetSectionName(Dir.File("missing.uld")), EInOutError);
    EXPECT_THROW(TConvertTypeOptions::CreateFromFile(Dir.File("missing.uld")), EInOutError);
}

TEST_F(ConvertTypeFile, UnloadDestTypeFallsBackToFileType) {
    // DestType "SelectFile" defers to FileType, and "csv" comes back as "Txt". With no DestType,
    // FileType is returned as written. Any other DestType wins over FileType.
    WriteWholeFile(File, "[Unload]\r\nDestType=SelectFile\r\nFileType=csv\r\n");
    EXPECT_EQ(TConvertTypeOptions::GetUnloadDestType(File), "Txt");
    WriteWholeFile(File, "[Unload]\r\nFileType=Json\r\n");
    EXPECT_EQ(TConvertTypeOptions::GetUnloadDestType(File), "Json");
    WriteWholeFile(File, "[Unload]\r\nDestType=Excel\r\nFileType=csv\r\n");
    EXPECT_EQ(TConvertTypeOptions::GetUnloadDestType(File), "Excel");
}

TEST(ConvertTypeOptions, CloneFillsMissingTypesAndSameAsComparesAllFour) {
    // SourceType and DestType are left empty here; Clone derives them from ConvertType and copies
    // SourceStoreType as it is.
    TConvertTypeOptions o;
    o.ConvertType = "MongoCollectionSetToTable";
    o.SourceStoreType = "Url";
    auto c = o.Clone();
    EXPECT_EQ(c->SourceType, "MongoCollectionSet");
    EXPECT_EQ(c->DestType, "Table");
    EXPECT_EQ(c->SourceStoreType, "Url");

    auto a = TConvertTypeOptions::CreateByName("MongoQueryToTable");
    auto b = a->Clone();
    EXPECT_TRUE(a->SameAs(*b));
    b->SourceStoreType = "Url";
    EXPECT_FALSE(a->SameAs(*b));
    b = a->Clone();
    b->DestType = "table";  // texts compare with their letter case
    EXPECT_FALSE(a->SameAs(*b));

    // GetTypeText lists all four fields in a fixed order, including SourceStoreType even when it
    // is empty.
    EXPECT_EQ(a->GetTypeText(),
              "ConvertType: MongoQueryToTable, SourceType: MongoQuery, DestType: Table, SourceStoreType: ");
    EXPECT_EQ(a->GetDescription(), "DataConvertModel class TConvertTypeOptions");
}

TEST(ConvertTypeOptions, SameAsWithAnotherClassIsAnInvalidCast) {
    // Comparing with a model of a different class throws EProgrammingError instead of returning
    // false.
    TConvertTypeOptions a;
    TConvertMiscOptions misc;
    EXPECT_THROW(a.SameAs(misc), EProgrammingError);
}

}  // namespace

/*
 * Exercises the TDestOptions rules through the TTestDestOptions double. AddDestItemInfo keeps one
 * field per name and asks the matcher before storing a date format, while AppendDestItemInfo
 * stores every entry unchecked. PrepareConvert must check writability before it refreshes.
 * UpsertRefusalForTarget gives refusal text only for targets whose tables have no primary key.
 */
#include "transfer/options/UDestOptions.h"

#include <gtest/gtest.h>

#include "OptionsTestDoubles.h"
#include "db/dialect/UDBHelper.h"
#include "db/factory/UDBObjectFactory.h"
#include "transfer/options/UTableItemMapDestColumnOptions.h"

using namespace quorlix;
using namespace quorlix::test;

namespace {

TEST(DestOptions, AddKeepsOneFieldAppendKeepsEvery) {
    auto d = NewModel<TTestDestOptions>();
    ASSERT_NE(d->DataWriter(), nullptr);
    // In this matcher only "Born" may carry a date format.
    d->Matcher().Allowed = {"Born"};
    d->AddDestItemInfo({"id", "", "", true});
    // "ID" matches "id" regardless of letter case, so no second field is added. The "-" NullIf of
    // this entry still ends up on field 0.
    d->AddDestItemInfo({"ID", "", "-", true});
    d->AddDestItemInfo({"Born", "yyyy-mm-dd", "", false});
    d->AddDestItemInfo({"Name", "yyyy-mm-dd", "", false});  // the matcher refuses a format here
    EXPECT_EQ(d->FieldNames.Lines(), (std::vector<std::string>{"id", "Born", "Name"}));
    EXPECT_EQ(d->NumericFields.Count(), 2u);
    EXPECT_EQ(d->GetNullIf(0), "-");
    EXPECT_EQ(d->GetDateFormat(1), "yyyy-mm-dd");
    EXPECT_EQ(d->GetDateFormat(2), "");
    EXPECT_TRUE(d->IsNumericField(0));
    EXPECT_FALSE(d->IsNumericField(1));

    d->ClearDestItemInfos();
    d->SourceFieldNames.Add("s");
    // Append adds a row on every call, even for a repeated name, and stores the date format
    // without asking the matcher.
    d->AppendDestItemInfo({"x", "dd.mm", "", false});
    d->AppendDestItemInfo({"x", "", "", false});
    EXPECT_EQ(d->GetFieldCount(), 2);
    EXPECT_EQ(d->GetDateFormat(0), "dd.mm");  // stored without asking the matcher
    EXPECT_EQ(d->GetSourceFieldNames().Count(), 1u);
}

TEST(DestOptions, SameAsIgnoresNumericFields) {
    auto a = NewModel<TTestDestOptions>();
    auto b = NewModel<TTestDestOptions>();
    // The two models differ only in the numeric flag, which SameAs ignores. The extra NullIf added
    // to b below does count, and makes them differ.
    a->AddDestItemInfo({"n", "", "", true});
    b->AddDestItemInfo({"n", "", "", false});
    EXPECT_TRUE(a->SameAs(*b));
    b->AddDestItemInfo({"n", "", "NULL", false});
    EXPECT_FALSE(a->SameAs(*b));
}

TEST(DestOptions, PrepareConvertStopsWhenNotWritable) {
    struct TLocked : TTestDestOptions {
        // CheckWritable is overridden to throw, so PrepareConvert must fail before its refresh
        // step and RefreshCount must stay at 0.
        void CheckWritable() override { throw Exception("locked"); }
    };
    auto d = NewModel<TLocked>();
    EXPECT_THROW(d->PrepareConvert(), Exception);
    EXPECT_EQ(d->RefreshCount, 0);
    auto ok = NewModel<TTestDestOptions>();
    // On a writable model, PrepareConvert refreshes once and configures once.
    ok->PrepareConvert();
    EXPECT_EQ(ok->RefreshCount, 1);
    EXPECT_EQ(ok->ConfigCount, 1);
    ok->FreeDataWriter();
    EXPECT_EQ(ok->DataWriter(), nullptr);
}

// Upsert is refused only where the tables hold no primary key to match the rows by.
TEST(UpsertRefusalForTarget, OnlyTargetsWithoutKeysRefuse) {
    for (const char* kind : {"SQLite", "PostgreSQL", "MySQL", "InterBase"}) {
        // Each kind is first checked to be known to the factory, so an empty refusal cannot come
        // from an unrecognised name.
        ASSERT_NE(TDBObjectFactory::CreateDBHelper(kind), nullptr) << kind;  // a kind it knows
        EXPECT_EQ(UpsertRefusalForTarget(kind), "") << kind;
    }
    EXPECT_EQ(UpsertRefusalForTarget("DBF"),
              "Upsert matches each row by the primary key of its table, and DBF tables hold no primary key: "
              "no run could upsert into them. Use Append or Replace.");
}

}  // namespace

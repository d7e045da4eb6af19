// Finding the fields of a result by name.
#include <gtest/gtest.h>

#include "platform/dac/UUniFields.h"

namespace quorlix {
namespace {

// Names that differ only in letter case stand for different fields: each is found as it is
// written, and another spelling finds the first of them.
TEST(Fields, FoundByNameInTheSameLetterCaseFirst) {
    TFields fields;
    const char* const names[] = {"Name", "name", "CODE"};
    for (int i = 0; i < 3; ++i) {
        TColumnDesc desc;
        desc.Name = names[i];
        fields.Add(std::make_unique<TField>(nullptr, i, desc, ftString));
    }
    struct TCase {
        const char* Asked;
        int Found;  // -1: none
    };
    for (const TCase& c : {TCase{"Name", 0}, TCase{"name", 1}, TCase{"NAME", 0}, TCase{"code", 2},
                           TCase{"CODE", 2}, TCase{"nam", -1}}) {
        TField* f = fields.FindField(c.Asked);
        EXPECT_EQ(f ? f->Index() : -1, c.Found) << c.Asked;
    }
    EXPECT_EQ(fields.FieldByName("name").Index(), 1);
}

}  // namespace
}  // namespace quorlix

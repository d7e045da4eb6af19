// The key table of a model: what each form writes, what it reads back from what a file may hold,
// and that save, load, compare and copy run over the same rows.
#include "transfer/base/USessionKeys.h"

#include <gtest/gtest.h>

#include <memory>

#include "QxTestEnv.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/USessionSettingError.h"

using namespace quorlix;
using quorlix::test::TTempDir;
using quorlix::test::WriteWholeFile;

namespace {

// One member of each form, and a list kept by functions of its own.
struct TProbe {
    std::string Name;
    std::string Older;
    std::string Set;
    int SetCalls = 0;
    bool Flag = false;
    bool OlderFlag = true;
    bool Strict = false;
    int Limit = 0;
    int64_t Count = 0;
    std::string ReadOnly;
    std::string Ignored;
    std::vector<std::string> List;

    void SetSet(const std::string& text) {
        Set = text;
        ++SetCalls;
    }
};

void SaveList(const TProbe& o, const TSessionKeyPlace& key) {
    std::string text;
    for (const std::string& item : o.List) text += (text.empty() ? "" : ",") + item;
    key.Write(text);
}

void LoadList(TProbe& o, const TSessionKeyPlace& key) {
    o.List.clear();
    for (const std::string& item : SplitString(key.Read(), ","))
        if (!item.empty()) o.List.push_back(item);
}

bool SameList(const TProbe& a, const TProbe& b) { return a.List == b.List; }

using TKey = TSessionKey<TProbe>;
constexpr TKey kProbeKeys[] = {
    {"Name", &TProbe::Name, "none"},
    TKey("Older", &TProbe::Older).OrOlder("OldName"),
    TKey("Set", &TProbe::Set).SetBy(&TProbe::SetSet),
    {"Flag", &TProbe::Flag, false},
    TKey("OlderFlag", &TProbe::OlderFlag, true).OrOlder("OldFlag"),
    TKey("Strict", &TProbe::Strict, false).MinusOne(),
    {"Limit", &TProbe::Limit, 1000},
    {"Count", &TProbe::Count, int64_t{50}},
    TKey("ReadOnly", &TProbe::ReadOnly).NotSaved("an older file's key").NotCompared("read, never written"),
    TKey("Ignored", &TProbe::Ignored).NotCompared("no change to the session"),
    {"List", SaveList, LoadList, SameList},
};

TProbe Filled() {
    TProbe o;
    o.Name = "n";
    o.Older = "o";
    o.Set = "s";
    o.Flag = true;
    o.OlderFlag = false;
    o.Strict = true;
    o.Limit = 7;
    o.Count = 5000000000LL;
    o.ReadOnly = "r";
    o.Ignored = "i";
    o.List = {"a", "b"};
    return o;
}

TProbe Load(const std::string& file) {
    TProbe o;
    LoadSessionKeys(kProbeKeys, o, file, "Convert");
    return o;
}

TEST(SessionKeys, ANewFileGetsTheKeysInTheOrderOfTheRowsInTheirForms) {
    TTempDir dir;
    const std::string file = dir.File("s.uld");
    SaveSessionKeys(kProbeKeys, Filled(), file, "Convert");
    // Flags "1"/"0" but the strict one "-1"; the key that is never written is not there.
    EXPECT_EQ(quorlix::test::ReadWholeFile(file),
              "[Convert]\r\nName=n\r\nOlder=o\r\nSet=s\r\nFlag=1\r\nOlderFlag=0\r\nStrict=-1\r\n"
              "Limit=7\r\nCount=5000000000\r\nIgnored=i\r\nList=a,b\r\n");
}

TEST(SessionKeys, WhatIsSavedLoadsBackTheSameAndAnExistingKeyIsUpdatedWhereItStands) {
    TTempDir dir;
    const std::string file = dir.File("s.uld");
    WriteWholeFile(file, "[Convert]\r\nList=x\r\nOther=kept\r\n");
    const TProbe saved = Filled();
    SaveSessionKeys(kProbeKeys, saved, file, "Convert");
    EXPECT_TRUE(
        StartsStr("[Convert]\r\nList=a,b\r\nOther=kept\r\nName=n\r\n", quorlix::test::ReadWholeFile(file)));
    const TProbe back = Load(file);
    EXPECT_TRUE(SameSessionKeys<TProbe>(kProbeKeys, saved, back));
    EXPECT_EQ(back.Set, "s");
    EXPECT_EQ(back.SetCalls, 1);  // through the setter
    EXPECT_EQ(back.Count, 5000000000LL);
    EXPECT_EQ(back.ReadOnly, "");  // never written
}

TEST(SessionKeys, AFileWithoutTheKeysGivesTheDefaultsAndOlderNamesAreReadInTheirPlace) {
    TTempDir dir;
    const std::string file = dir.File("s.uld");
    WriteWholeFile(file, "[Convert]\r\nReadOnly=r\r\n");
    TProbe o = Load(file);
    EXPECT_EQ(o.Name, "none");
    EXPECT_EQ(o.Limit, 1000);
    EXPECT_EQ(o.Count, 50);
    EXPECT_TRUE(o.OlderFlag);
    EXPECT_EQ(o.SetCalls, 1);
    EXPECT_EQ(o.ReadOnly, "r");

    // The older key counts where the current one gives nothing; the current one wins otherwise.
    WriteWholeFile(file, "[Convert]\r\nOldName=legacy\r\nOldFlag=0\r\n");
    o = Load(file);
    EXPECT_EQ(o.Older, "legacy");
    EXPECT_FALSE(o.OlderFlag);
    WriteWholeFile(file, "[Convert]\r\nOlder=now\r\nOldName=legacy\r\nOlderFlag=0\r\nOldFlag=1\r\n");
    o = Load(file);
    EXPECT_EQ(o.Older, "now");
    // OlderFlag=0 is not its default (1): OldFlag is not asked.
    EXPECT_FALSE(o.OlderFlag);
}

struct TBadValueCase {
    const char* Line;
    const char* Words;  // what the message names; empty: taken as the default, no error
};
void PrintTo(const TBadValueCase& c, std::ostream* os) { *os << ::testing::PrintToString(c.Line); }

class SessionKeysBadValue : public ::testing::TestWithParam<TBadValueCase> {};

TEST_P(SessionKeysBadValue, IsRefusedByNameOrTakenAsTheFormSays) {
    TTempDir dir;
    const std::string file = dir.File("s.uld");
    WriteWholeFile(file, std::string("[Convert]\r\n") + GetParam().Line + "\r\n");
    const std::string words = GetParam().Words;
    if (words.empty()) {
        const TProbe o = Load(file);
        EXPECT_FALSE(o.Flag);
        EXPECT_EQ(o.Limit, 1000);
        return;
    }
    try {
        Load(file);
        ADD_FAILURE() << "no error for " << GetParam().Line;
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(words), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SessionKeysBadValue,
    ::testing::Values(TBadValueCase{"Count=-1", "Count"}, TBadValueCase{"Count=12abc", "Count"},
                      TBadValueCase{"Count=1e3", "s.uld"}, TBadValueCase{"Count=0x10", "\"0x10\""},
                      TBadValueCase{"Count=", "key \"Count\""}, TBadValueCase{"Strict=maybe", "maybe"},
                      // A flag that is no Boolean spelling is refused, naming the key and the file.
                      TBadValueCase{"Flag=maybe", "\"maybe\" is not a Boolean value (key \"Flag\""},
                      TBadValueCase{"Flag=2", "\"2\" is not a Boolean value"},
                      // A plain number is read from its decimal digits (a minus sign allowed) as a
                      // count is; one that is none is refused, not read as the default as INI
                      // readers do.
                      TBadValueCase{
                          "Limit=many",
                          "\"many\" is not a whole number from -2147483648 to 2147483647 (key \"Limit\""},
                      TBadValueCase{"Limit=0x10", "\"0x10\""}, TBadValueCase{"Limit=+5", "\"+5\""},
                      TBadValueCase{"Count=+5", "\"+5\" is not a whole number"}));

TEST(SessionKeys, EveryComparedRowTellsTwoModelsApartAndTheOthersDoNot) {
    using TChange = void (*)(TProbe&);
    struct TCase {
        const char* Key;
        TChange Change;
        bool Compared;
    };
    const TCase cases[] = {
        {"Name", [](TProbe& o) { o.Name = "N"; }, true},
        {"Older", [](TProbe& o) { o.Older += "x"; }, true},
        {"Set", [](TProbe& o) { o.Set += "x"; }, true},
        {"Flag", [](TProbe& o) { o.Flag = !o.Flag; }, true},
        {"OlderFlag", [](TProbe& o) { o.OlderFlag = !o.OlderFlag; }, true},
        {"Strict", [](TProbe& o) { o.Strict = !o.Strict; }, true},
        {"Limit", [](TProbe& o) { ++o.Limit; }, true},
        {"Count", [](TProbe& o) { ++o.Count; }, true},
        {"ReadOnly", [](TProbe& o) { o.ReadOnly += "x"; }, false},
        {"List", [](TProbe& o) { o.List.push_back("c"); }, true},
        {"Ignored", [](TProbe& o) { o.Ignored += "x"; }, false},
    };
    for (const TCase& c : cases) {
        TProbe changed = Filled();
        c.Change(changed);
        EXPECT_EQ(SameSessionKeys<TProbe>(kProbeKeys, Filled(), changed), !c.Compared) << c.Key;
    }
}

TEST(SessionKeys, AssignCopiesTheComparedMembersThroughTheirSetters) {
    TProbe to;
    AssignSessionKeys<TProbe>(kProbeKeys, to, Filled());
    EXPECT_EQ(to.Name, "n");
    EXPECT_EQ(to.Set, "s");
    EXPECT_EQ(to.SetCalls, 1);
    EXPECT_EQ(to.Count, 5000000000LL);
    EXPECT_TRUE(to.Strict);
    EXPECT_EQ(to.Ignored, "");     // not compared: not one of the model's settings
    EXPECT_TRUE(to.List.empty());  // kept by functions: the model copies it itself
}

// ---- models made of parts: TKeyedModel's walk ----

// A base of keys of its own, a member part and an owned part of two classes, a step between them.
class TBaseLevel : public TKeyedModel<TBaseLevel> {
public:
    std::string Base;
    static std::span<const TSessionKey<TBaseLevel>> SessionKeys() {
        static constexpr TSessionKey<TBaseLevel> keys[] = {{"Base", &TBaseLevel::Base}};
        return keys;
    }
    std::string ClassName() const override { return "TBaseLevel"; }
};

// A part of one text key, named Key.
template <const char* Key>
class TPart : public TKeyedModel<TPart<Key>> {
public:
    std::string Value;
    static std::span<const TSessionKey<TPart>> SessionKeys() {
        static constexpr TSessionKey<TPart> keys[] = {{Key, &TPart::Value}};
        return keys;
    }
    std::string ClassName() const override { return Key; }
};
constexpr char kFirst[] = "First";
constexpr char kSecond[] = "Second";
using TFirstPart = TPart<kFirst>;
using TSecondPart = TPart<kSecond>;

class TWhole : public TKeyedModel<TWhole, TBaseLevel> {
public:
    TFirstPart First;
    std::unique_ptr<TSecondPart> Second = std::make_unique<TSecondPart>();
    std::string Own;
    // What the step saw: the first part loaded, the second not yet.
    std::string StepSaw;

    static std::span<const TSessionKey<TWhole>> SessionKeys() {
        using TKey = TSessionKey<TWhole>;
        static constexpr TKey keys[] = {
            TKey::Part<&TWhole::First>("First"),
            TKey::Step("Look",
                       [](TWhole& o, const TSessionKeyPlace&) {
                           o.StepSaw = o.First.Value + "/" + o.Second->Value;
                       }),
            TKey::Part<&TWhole::Second>("Second"),
            {"Own", &TWhole::Own},
        };
        static_assert(SessionKeysComplete(keys));
        return keys;
    }
    std::string ClassName() const override { return "TWhole"; }
};

TWhole FilledWhole() {
    TWhole o;
    o.Base = "b";
    o.First.Value = "f";
    o.Second->Value = "s";
    o.Own = "o";
    return o;
}

TEST(KeyedModel, ABaseThenTheRowsPartsAndStepsInTheirOrder) {
    TTempDir dir;
    const std::string file = dir.File("s.uld");
    FilledWhole().SaveToFile(file, "Convert");
    EXPECT_EQ(quorlix::test::ReadWholeFile(file), "[Convert]\r\nBase=b\r\nFirst=f\r\nSecond=s\r\nOwn=o\r\n");
    TWhole back;
    back.LoadFromFile(file, "Convert");
    EXPECT_EQ(back.StepSaw, "f/");
    EXPECT_TRUE(back.SameAs(FilledWhole()));
    EXPECT_EQ(back.Second->Value, "s");
}

TEST(KeyedModel, EveryLevelAndPartIsCompared) {
    using TChange = void (*)(TWhole&);
    for (TChange change : {+[](TWhole& o) { o.Base += "x"; }, +[](TWhole& o) { o.First.Value += "x"; },
                           +[](TWhole& o) { o.Second->Value += "x"; }, +[](TWhole& o) { o.Own += "x"; }}) {
        TWhole changed = FilledWhole();
        change(changed);
        EXPECT_FALSE(changed.SameAs(FilledWhole()));
        EXPECT_FALSE(FilledWhole().SameAs(changed));
    }
    // A model of another class is a programming error, named.
    try {
        (void)FilledWhole().SameAs(TFirstPart());
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find("TWhole"), std::string::npos) << e.what();
    }
}

// ---- rows that lack what their form needs ----

TEST(SessionKeys, ARowLeftOutSaysWhy) {
    EXPECT_THROW((void)TKey("Name", &TProbe::Name).NotCompared(""), std::logic_error);
    EXPECT_THROW((void)TKey("Name", &TProbe::Name).NotSaved(nullptr), std::logic_error);
    EXPECT_THROW((void)TKey("Name", &TProbe::Name).OrOlder("a").OrOlder("b").OrOlder("c"), std::logic_error);
}

TEST(SessionKeys, AWalkRefusesARowOfFunctionsWithoutItsFunctionOrMark) {
    const TKey noCompare("List", SaveList, LoadList, nullptr);
    const TKey noLoad("List", SaveList, nullptr, SameList);
    EXPECT_FALSE(SessionKeyComplete(noCompare));
    EXPECT_FALSE(SessionKeyComplete(noLoad));
    EXPECT_TRUE(SessionKeyComplete(TKey(noCompare).NotCompared("compared elsewhere")));
    TTempDir dir;
    const std::string file = dir.File("s.uld");
    const TKey compareRows[] = {noCompare};
    EXPECT_THROW(SameSessionKeys<TProbe>(compareRows, TProbe(), TProbe()), EProgrammingError);
    TProbe o;
    const TKey loadRows[] = {noLoad};
    EXPECT_THROW(LoadSessionKeys<TProbe>(loadRows, o, file, "Convert"), EProgrammingError);
}

// ---- a file's keys read through a table ----

TEST(SessionKeys, AFileIsCheckedThroughTheRowsOfTheTable) {
    TTempDir dir;
    const std::string file = dir.File("s.uld");
    WriteWholeFile(file, "[Convert]\r\nOldName=legacy\r\nOldFlag=0\r\n");
    const TIniFile ini(file);
    const auto& older = SessionKeyOf<TProbe>(kProbeKeys, &TProbe::Older);
    EXPECT_STREQ(older.Name, "Older");
    const TSessionKeyText text = ReadSessionKeyText(older, ini, "Convert");
    EXPECT_EQ(text.Text, "legacy");
    EXPECT_STREQ(text.Key, "OldName");  // a message names the key the file holds
    EXPECT_STREQ(ReadSessionKeyText(SessionKeyNamed<TProbe>(kProbeKeys, "Name"), ini, "Convert").Key, "Name");
    EXPECT_FALSE(ReadSessionKeyFlag(SessionKeyOf<TProbe>(kProbeKeys, &TProbe::OlderFlag), ini, "Convert"));
    EXPECT_THROW(SessionKeyNamed<TProbe>(kProbeKeys, "Missing"), EProgrammingError);
}

}  // namespace

#pragma once
// The session-file keys of an option model, as one table. Each row names a key, the member that
// holds it, the value a file without the key gives and the form its text takes; the model's
// SaveToFile, LoadFromFile and SameAs (and AssignFrom where a model has one) all run over the same
// rows, so a key is declared once and cannot be saved but forgotten when loading or comparing.
//
//   using M = TConvertMiscOptions;
//   constexpr TSessionKey<M> kKeys[] = {
//       {"ErrorsToAllow", &M::ErrorsToAllow, M::kDefaultErrorsToAllow},
//       {"LogFile", &M::LogFile},
//   };
//   static_assert(SessionKeysComplete(kKeys));
//   std::span<const TSessionKey<M>> M::SessionKeys() { return kKeys; }
//
// and the model derives from TKeyedModel<M> (or TKeyedModel<M, Base>), which gives it the only
// SaveToFile, LoadFromFile and SameAs it has: the walk over its base's rows (when the base is such
// a model too), then its own. A model made of parts names each part as a row (Part), in the order
// the parts are saved; what a model does with what it has read (refreshing a part, copying a value
// from one part to another) is a row too (Step), where it happens.
//
// Rows are saved in their order (a new file gets its keys in that order; the INI writer updates an
// existing key where it stands) and loaded in their order. The forms of a member's text:
//
//   member        written as              read as (a missing key gives the row's default)
//   std::string   the text                the text; .OrOlder(key): the older key when it is empty
//   bool          "1" / "0"               a Boolean spelling (TIniFile::ReadBool: 1/0, true/false,
//                                         yes/no, on/off, any letter case, -1 true); an empty value
//                                         the default; any other text raises Exception naming the
//                                         key and the file. .OrOlder(key): the older key when the
//                                         current one gives the default
//   bool .MinusOne()  "-1" / "0"          as bool
//   (a flag whose text already spells the value is not rewritten: TIniFile::WriteBool)
//   int           the number              a whole number in decimal digits (a minus sign
//                                         allowed); anything else raises ESessionSettingError
//                                         naming the key and the file
//   int64_t       the number              a whole number of 0 or more in decimal digits;
//                                         anything else raises ESessionSettingError naming the
//                                         key and the file
//
// A key whose reading or writing is special (older values, a key written only in some cases, a
// text with an encoding of its own) keeps its member and names the function that does that part,
// written beside the table: .SavedBy(fn), .LoadedBy(fn), .ComparedBy(fn). A key that no member
// holds as it stands (a list) is a row of three such functions. Every row is saved, loaded and
// compared, or says why not: .NotSaved(why) reads a key that is never written (a row of functions
// without a save), .NotCompared(why) leaves a key out of SameAs (a row of functions without a
// compare); SessionKeysComplete tells a row that lacks a function and its mark, and the walks
// refuse one. .OrOlder(key) names an older name of the key (at most two, read in their order),
// which a row's functions read through their place (TSessionKeyPlace::Older) and the checks of a
// file through the row (ReadSessionKeyText). .SetBy(&M::SetX) loads a text through the model's
// setter.
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "transfer/base/UDataConvertModel.h"

namespace quorlix {

enum class TSessionKeyForm { Text, Flag, Integer, Count, Custom, Part, Step };

// Where a row's key is read and written: the section of the session file, under the row's name.
// The functions of a special key get it, so that the key's name stands only in its row.
struct TSessionKeyPlace {
    TIniFile& Ini;
    const std::string& Section;
    const char* Key;
    // The row's older names of the key, in the order they are read.
    std::span<const char* const> Older;

    std::string Read(const char* def = "") const { return Ini.ReadString(Section, Key, def); }
    void Write(std::string_view value) const { Ini.WriteString(Section, Key, value); }
    // Another key of the section (an older name of this one).
    std::string ReadKey(const char* key, const char* def = "") const {
        return Ini.ReadString(Section, key, def);
    }
    const std::string& FileName() const { return Ini.FileName(); }
};

template <class M>
struct TSessionKey {
    using TSaveFn = void (*)(const M&, const TSessionKeyPlace&);
    using TLoadFn = void (*)(M&, const TSessionKeyPlace&);
    using TSameFn = bool (*)(const M&, const M&);
    using TSetFn = void (M::*)(const std::string&);
    // The part a row names, in a model (a part is loaded into through the same reference).
    using TPartFn = TDataConvertModel& (*)(const M&);
    static constexpr size_t kMaxOlder = 2;

    constexpr TSessionKey(const char* name, std::string M::*member, const char* def = "")
        : Name(name), Form(TSessionKeyForm::Text), Text(member), TextDefault(def) {}
    constexpr TSessionKey(const char* name, bool M::*member, bool def)
        : Name(name), Form(TSessionKeyForm::Flag), Flag(member), NumberDefault(def ? 1 : 0) {}
    constexpr TSessionKey(const char* name, int M::*member, int def)
        : Name(name), Form(TSessionKeyForm::Integer), Integer(member), NumberDefault(def) {}
    constexpr TSessionKey(const char* name, int64_t M::*member, int64_t def)
        : Name(name), Form(TSessionKeyForm::Count), Count(member), NumberDefault(def) {}
    // A row of functions; a function it has none of is given as nullptr.
    template <class S, class L, class C>
    requires std::is_convertible_v<S, TSaveFn> && std::is_convertible_v<L, TLoadFn> &&
        std::is_convertible_v<C, TSameFn>
    constexpr TSessionKey(const char* name, S save, L load, C same)
        : Name(name),
          Form(TSessionKeyForm::Custom),
          Save(save),
          Load(load),
          Same(same),
          HasSave(!std::is_null_pointer_v<S>),
          HasLoad(!std::is_null_pointer_v<L>),
          HasSame(!std::is_null_pointer_v<C>) {}

    // A part of the model: another model (a member, or one the model owns) whose rows are saved,
    // loaded and compared in this row's place, in the same section. Get: a member function or a
    // data member of M, or a function of an M, that gives the part as a reference or a pointer
    // (smart or plain). The name
    // labels the row; it is no key. .LoadedBy(fn) loads it otherwise (fn calls LoadKeys itself).
    template <auto Get>
    static constexpr TSessionKey Part(const char* name) {
        TSessionKey key(name, TSessionKeyForm::Part);
        key.PartOf = &PartAt<Get>;
        return key;
    }
    // A step of loading, with what the rows before it read (refreshing a part, copying a value from
    // one part to another): no key, nothing saved or compared. The name labels the row.
    static constexpr TSessionKey Step(const char* name, TLoadFn load) {
        TSessionKey key(name, TSessionKeyForm::Step);
        key.Load = load;
        key.HasLoad = true;
        key.Saved = false;
        key.Compared = false;
        key.NotSavedWhy = key.NotComparedWhy = "a step of loading, no key";
        return key;
    }

    // An older name of the key, read when the current key gives nothing (texts: an empty text;
    // flags: the default), after the older names given before it. Only the current key is written.
    constexpr TSessionKey OrOlder(const char* older) const {
        TSessionKey key = *this;
        size_t n = 0;
        while (n < kMaxOlder && key.Older[n]) ++n;
        if (n == kMaxOlder) throw std::logic_error("a session key has at most two older names");
        key.Older[n] = older;
        return key;
    }
    // A flag written "-1" / "0" and read strictly.
    constexpr TSessionKey MinusOne() const {
        TSessionKey key = *this;
        key.FlagMinusOne = true;
        return key;
    }
    // Loaded through the model's setter (which keeps what depends on the text in step).
    constexpr TSessionKey SetBy(TSetFn set) const {
        TSessionKey key = *this;
        key.Set = set;
        return key;
    }
    // Left out of SameAs, for the reason given (why a difference there is no change to the
    // session, or where else it is compared).
    constexpr TSessionKey NotCompared(const char* why) const {
        TSessionKey key = *this;
        key.Compared = false;
        key.NotComparedWhy = Reason(why);
        return key;
    }
    // Read, never written, for the reason given.
    constexpr TSessionKey NotSaved(const char* why) const {
        TSessionKey key = *this;
        key.Saved = false;
        key.NotSavedWhy = Reason(why);
        return key;
    }
    constexpr TSessionKey SavedBy(TSaveFn save) const {
        TSessionKey key = *this;
        key.Save = save;
        key.HasSave = true;
        return key;
    }
    constexpr TSessionKey LoadedBy(TLoadFn load) const {
        TSessionKey key = *this;
        key.Load = load;
        key.HasLoad = true;
        return key;
    }
    constexpr TSessionKey ComparedBy(TSameFn same) const {
        TSessionKey key = *this;
        key.Same = same;
        key.HasSame = true;
        return key;
    }

    // The older names given, in their order.
    constexpr std::span<const char* const> OlderNames() const {
        size_t n = 0;
        while (n < kMaxOlder && Older[n]) ++n;
        return {Older, n};
    }

    const char* Name;
    TSessionKeyForm Form;
    std::string M::*Text = nullptr;
    bool M::*Flag = nullptr;
    int M::*Integer = nullptr;
    int64_t M::*Count = nullptr;
    const char* TextDefault = "";
    int64_t NumberDefault = 0;
    const char* Older[kMaxOlder] = {};
    bool FlagMinusOne = false;
    bool Compared = true;
    bool Saved = true;
    const char* NotComparedWhy = nullptr;
    const char* NotSavedWhy = nullptr;
    TSetFn Set = nullptr;
    TSaveFn Save = nullptr;
    TLoadFn Load = nullptr;
    TSameFn Same = nullptr;
    TPartFn PartOf = nullptr;
    // Which functions the row was given (known without comparing a function's address, which is no
    // constant expression in every build).
    bool HasSave = false;
    bool HasLoad = false;
    bool HasSame = false;

private:
    constexpr TSessionKey(const char* name, TSessionKeyForm form) : Name(name), Form(form) {}

    static constexpr const char* Reason(const char* why) {
        if (!why || !*why) throw std::logic_error("a session key left out says why");
        return why;
    }

    template <auto Get>
    static TDataConvertModel& PartAt(const M& model) {
        auto&& part = std::invoke(Get, model);
        const TDataConvertModel* p;
        if constexpr (requires { *part; })
            p = &*part;
        else
            p = &part;
        // A part is the owner's to load into; the owner is given as it is held.
        return const_cast<TDataConvertModel&>(*p);
    }
};

// The row has what its form needs: a row of functions that is saved has its save and its load,
// and one that is compared its compare (else it says why not); a part names its part, a step its
// function.
template <class M>
constexpr bool SessionKeyComplete(const TSessionKey<M>& key) {
    switch (key.Form) {
        case TSessionKeyForm::Custom:
            return (!key.Saved || (key.HasSave && key.HasLoad)) && (!key.Compared || key.HasSame) &&
                   (key.HasSave || key.HasLoad || key.HasSame);
        case TSessionKeyForm::Part: return true;  // Part<Get> names its part
        case TSessionKeyForm::Step: return key.HasLoad;
        default: return true;
    }
}

template <class M, size_t N>
consteval bool SessionKeysComplete(const TSessionKey<M> (&keys)[N]) {
    for (const auto& key : keys)
        if (!SessionKeyComplete(key)) return false;
    return true;
}

// The forms whose text is read with a rule of its own, the same for every model.
namespace session_keys {
std::string ReadText(const TIniFile& ini, const std::string& section, const char* key, const char* def,
                     std::span<const char* const> older);
bool ReadFlag(const TIniFile& ini, const std::string& section, const char* key, bool def,
              std::span<const char* const> older);
void WriteFlag(TIniFile& ini, const std::string& section, const char* key, bool value, bool minusOne);
int ReadInteger(TIniFile& ini, const std::string& section, const char* key, int def);
int64_t ReadCount(TIniFile& ini, const std::string& section, const char* key, int64_t def);
// A row that lacks what its form needs (SessionKeyComplete) reached a walk.
[[noreturn]] void RaiseIncompleteKey(const char* name, const char* walk);
// A check of a file asked a table for a key it has no row of.
[[noreturn]] void RaiseNoSuchKey(const char* what);
}  // namespace session_keys

// The rows' keys into the section, in the rows' order.
template <class M>
void SaveSessionKeys(std::span<const TSessionKey<std::type_identity_t<M>>> keys, const M& model,
                     TIniFile& ini, const std::string& section) {
    using namespace session_keys;
    for (const auto& key : keys) {
        if (!key.Saved) continue;
        if (key.Save) {
            key.Save(model, TSessionKeyPlace{ini, section, key.Name, key.OlderNames()});
            continue;
        }
        switch (key.Form) {
            case TSessionKeyForm::Text: ini.WriteString(section, key.Name, model.*key.Text); break;
            case TSessionKeyForm::Flag:
                WriteFlag(ini, section, key.Name, model.*key.Flag, key.FlagMinusOne);
                break;
            case TSessionKeyForm::Integer: ini.WriteInteger(section, key.Name, model.*key.Integer); break;
            case TSessionKeyForm::Count: ini.WriteInt64(section, key.Name, model.*key.Count); break;
            case TSessionKeyForm::Part: key.PartOf(model).SaveKeys(ini, section); break;
            case TSessionKeyForm::Custom:
            case TSessionKeyForm::Step: RaiseIncompleteKey(key.Name, "saved");
        }
    }
}

// The rows' keys from the section, in the rows' order.
template <class M>
void LoadSessionKeys(std::span<const TSessionKey<std::type_identity_t<M>>> keys, M& model, TIniFile& ini,
                     const std::string& section) {
    using namespace session_keys;
    for (const auto& key : keys) {
        if (key.Load) {
            key.Load(model, TSessionKeyPlace{ini, section, key.Name, key.OlderNames()});
            continue;
        }
        switch (key.Form) {
            case TSessionKeyForm::Text: {
                std::string text = ReadText(ini, section, key.Name, key.TextDefault, key.OlderNames());
                if (key.Set)
                    (model.*key.Set)(text);
                else
                    model.*key.Text = std::move(text);
                break;
            }
            case TSessionKeyForm::Flag:
                model.*key.Flag = ReadFlag(ini, section, key.Name, key.NumberDefault != 0, key.OlderNames());
                break;
            case TSessionKeyForm::Integer:
                model.*key.Integer = ReadInteger(ini, section, key.Name, static_cast<int>(key.NumberDefault));
                break;
            case TSessionKeyForm::Count:
                model.*key.Count = ReadCount(ini, section, key.Name, key.NumberDefault);
                break;
            case TSessionKeyForm::Part: key.PartOf(model).LoadKeys(ini, section); break;
            case TSessionKeyForm::Custom:
                // A row only compared (what it compares is read by other rows).
                if (key.Saved) RaiseIncompleteKey(key.Name, "loaded");
                break;
            case TSessionKeyForm::Step: RaiseIncompleteKey(key.Name, "loaded");
        }
    }
}

// Every compared row holds the same in both (texts case-sensitively).
template <class M>
bool SameSessionKeys(std::span<const TSessionKey<std::type_identity_t<M>>> keys, const M& a, const M& b) {
    for (const auto& key : keys) {
        if (!key.Compared) continue;
        if (key.Same) {
            if (!key.Same(a, b)) return false;
            continue;
        }
        bool same = true;
        switch (key.Form) {
            case TSessionKeyForm::Text: same = a.*key.Text == b.*key.Text; break;
            case TSessionKeyForm::Flag: same = a.*key.Flag == b.*key.Flag; break;
            case TSessionKeyForm::Integer: same = a.*key.Integer == b.*key.Integer; break;
            case TSessionKeyForm::Count: same = a.*key.Count == b.*key.Count; break;
            case TSessionKeyForm::Part: same = key.PartOf(a).SameAs(key.PartOf(b)); break;
            case TSessionKeyForm::Custom:
            case TSessionKeyForm::Step: session_keys::RaiseIncompleteKey(key.Name, "compared");
        }
        if (!same) return false;
    }
    return true;
}

// Copies the members of the compared rows from `from` (texts through their setters); the rows
// without a member are left out: a model that copies one of those does it itself.
template <class M>
void AssignSessionKeys(std::span<const TSessionKey<std::type_identity_t<M>>> keys, M& to, const M& from) {
    for (const auto& key : keys) {
        if (!key.Compared) continue;
        switch (key.Form) {
            case TSessionKeyForm::Text:
                if (key.Set)
                    (to.*key.Set)(from.*key.Text);
                else
                    to.*key.Text = from.*key.Text;
                break;
            case TSessionKeyForm::Flag: to.*key.Flag = from.*key.Flag; break;
            case TSessionKeyForm::Integer: to.*key.Integer = from.*key.Integer; break;
            case TSessionKeyForm::Count: to.*key.Count = from.*key.Count; break;
            default: break;
        }
    }
}

// The same, each through an INI file opened for the one call (loads on the expanded name, so that
// a message about a key names the file wholly).
template <class M>
void SaveSessionKeys(std::span<const TSessionKey<std::type_identity_t<M>>> keys, const M& model,
                     const std::string& fileName, const std::string& section) {
    TIniFile ini(fileName);
    SaveSessionKeys(keys, model, ini, section);
}
template <class M>
void LoadSessionKeys(std::span<const TSessionKey<std::type_identity_t<M>>> keys, M& model,
                     const std::string& fileName, const std::string& section) {
    TIniFile ini(ExpandFileName(fileName));
    LoadSessionKeys(keys, model, ini, section);
}

// ---- a file's keys read through the tables (checks of a file before it is loaded) ----

// The row of keys that holds member. A check asks the table rather than naming the key itself, so
// that it reads what the model reads; EProgrammingError when the table has no row of the member.
template <class M, class T, class C>
const TSessionKey<M>& SessionKeyOf(std::span<const TSessionKey<M>> keys, T C::*member) {
    static_assert(std::is_base_of_v<C, M>);
    const T M::*own = member;
    for (const auto& key : keys) {
        if constexpr (std::is_same_v<T, std::string>) {
            if (key.Text == own) return key;
        } else if constexpr (std::is_same_v<T, bool>) {
            if (key.Flag == own) return key;
        } else if constexpr (std::is_same_v<T, int>) {
            if (key.Integer == own) return key;
        } else {
            static_assert(std::is_same_v<T, int64_t>, "a session key holds a text, a flag or a number");
            if (key.Count == own) return key;
        }
    }
    session_keys::RaiseNoSuchKey("the member asked for");
}

// The row of keys named name (a row of functions, which no member holds as it stands).
template <class M>
const TSessionKey<M>& SessionKeyNamed(std::span<const TSessionKey<M>> keys, const char* name) {
    for (const auto& key : keys)
        if (std::string_view(key.Name) == name) return key;
    session_keys::RaiseNoSuchKey(name);
}

// What a key of the file holds: its text (blanks at the ends dropped, as every read does) and the
// name it stands under.
struct TSessionKeyText {
    std::string Text;
    const char* Key;
};
namespace session_keys {
TSessionKeyText ReadKeyText(const TIniFile& ini, const std::string& section, const char* key,
                            std::span<const char* const> older);
}  // namespace session_keys

// The text of the row's key, or of the first of its older names that holds one (as the row reads
// it); Key names the key read, the row's own when none holds a text.
template <class M>
TSessionKeyText ReadSessionKeyText(const TSessionKey<M>& key, const TIniFile& ini,
                                   const std::string& section) {
    return session_keys::ReadKeyText(ini, section, key.Name, key.OlderNames());
}

// A flag row's value in the file, as the row reads it.
template <class M>
bool ReadSessionKeyFlag(const TSessionKey<M>& key, const TIniFile& ini, const std::string& section) {
    return session_keys::ReadFlag(ini, section, key.Name, key.NumberDefault != 0, key.OlderNames());
}

// SaveToFile, LoadFromFile and SameAs of a model M whose keys are the table M::SessionKeys(): the
// rows of the base first when the base is such a model too, then M's own. M overrides ClassName,
// which names it in an invalid-cast error. The three are TDataConvertModel's, over this walk: a
// model neither overrides nor hides them (a static_assert says so), so that what it saves, loads
// and compares are the rows of one table.
template <class M, class Base = TDataConvertModel>
class TKeyedModel : public Base {
public:
    using Base::Base;
    // The nearest level of a model's keys; a model derived from one walks its rows first.
    using TKeyedLevel = TKeyedModel;
    using TKeyedSelf = M;
    using TKeyedBase = Base;

protected:
    const TModelKeys& Keys() const override {
        static_assert(std::is_same_v<decltype(&M::Keys), decltype(&TKeyedModel::Keys)>,
                      "a model's keys are the rows of its table: it declares no Keys of its own");
        static_assert(
            std::is_same_v<decltype(&M::SaveToFile), decltype(&TDataConvertModel::SaveToFile)> &&
                std::is_same_v<decltype(&M::LoadFromFile), decltype(&TDataConvertModel::LoadFromFile)> &&
                std::is_same_v<decltype(&M::SameAs), decltype(&TDataConvertModel::SameAs)>,
            "a model saves, loads and compares through its table: it hides none of the three");
        static constexpr TModelKeys keys(&SaveRows, &LoadRows, &SameRows);
        return keys;
    }

    static void SaveRows(const TDataConvertModel& model, TIniFile& ini, const std::string& section) {
        if constexpr (kBaseKeyed) Base::TKeyedLevel::SaveRows(model, ini, section);
        SaveSessionKeys(M::SessionKeys(), static_cast<const M&>(model), ini, section);
    }
    static void LoadRows(TDataConvertModel& model, TIniFile& ini, const std::string& section) {
        if constexpr (kBaseKeyed) Base::TKeyedLevel::LoadRows(model, ini, section);
        LoadSessionKeys(M::SessionKeys(), static_cast<M&>(model), ini, section);
    }
    static bool SameRows(const TDataConvertModel& a, const TDataConvertModel& b) {
        const M& self = static_cast<const M&>(a);
        if (!SameSessionKeys(M::SessionKeys(), self, ModelCast<M>(b, self.M::ClassName().c_str())))
            return false;
        if constexpr (kBaseKeyed) return Base::TKeyedLevel::SameRows(a, b);
        return true;
    }

private:
    static constexpr bool kBaseKeyed = requires { typename Base::TKeyedLevel; };
};

}  // namespace quorlix

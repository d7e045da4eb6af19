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
//   std::span<const TSessionKey<M>> M::SessionKeys() { return kKeys; }
//
// and the model derives from TKeyedModel<M> (or TKeyedModel<M, Base>), which gives it SaveToFile,
// LoadFromFile and SameAs over the table; a model made of parts, or whose keys are written around
// another model's, calls SaveSessionKeys and the others itself.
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
//   int           the number              the number, anything else the default
//   int64_t       the number              a whole number of 0 or more; anything else raises
//                                         ESessionSettingError naming the key and the file
//
// A key whose reading or writing is special (older values, a key written only in some cases, a
// text with an encoding of its own) keeps its member and names the function that does that part,
// written beside the table: .SavedBy(fn), .LoadedBy(fn), .ComparedBy(fn). A key that no member
// holds as it stands (a list) is a row of three such functions; a null one does nothing there.
// .NotSaved() reads a key that is never written, .NotCompared() leaves a key out of SameAs, and
// .SetBy(&M::SetX) loads a text through the model's setter.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "transfer/base/UDataConvertModel.h"

namespace quorlix {

enum class TSessionKeyForm { Text, Flag, Integer, Count, Custom };

// Where a row's key is read and written: the section of the session file, under the row's name.
// The functions of a special key get it, so that the key's name stands only in its row.
struct TSessionKeyPlace {
    TIniFile& Ini;
    const std::string& Section;
    const char* Key;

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

    constexpr TSessionKey(const char* name, std::string M::*member, const char* def = "")
        : Name(name), Form(TSessionKeyForm::Text), Text(member), TextDefault(def) {}
    constexpr TSessionKey(const char* name, bool M::*member, bool def)
        : Name(name), Form(TSessionKeyForm::Flag), Flag(member), NumberDefault(def ? 1 : 0) {}
    constexpr TSessionKey(const char* name, int M::*member, int def)
        : Name(name), Form(TSessionKeyForm::Integer), Integer(member), NumberDefault(def) {}
    constexpr TSessionKey(const char* name, int64_t M::*member, int64_t def)
        : Name(name), Form(TSessionKeyForm::Count), Count(member), NumberDefault(def) {}
    constexpr TSessionKey(const char* name, TSaveFn save, TLoadFn load, TSameFn same)
        : Name(name), Form(TSessionKeyForm::Custom), Save(save), Load(load), Same(same) {}

    // An older name of the key, read when the current key gives nothing (texts: an empty text;
    // flags: the default). Only the current key is written.
    constexpr TSessionKey OrOlder(const char* older) const {
        TSessionKey key = *this;
        key.Older = older;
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
    constexpr TSessionKey NotCompared() const {
        TSessionKey key = *this;
        key.Compared = false;
        return key;
    }
    constexpr TSessionKey NotSaved() const {
        TSessionKey key = *this;
        key.Saved = false;
        return key;
    }
    constexpr TSessionKey SavedBy(TSaveFn save) const {
        TSessionKey key = *this;
        key.Save = save;
        return key;
    }
    constexpr TSessionKey LoadedBy(TLoadFn load) const {
        TSessionKey key = *this;
        key.Load = load;
        return key;
    }
    constexpr TSessionKey ComparedBy(TSameFn same) const {
        TSessionKey key = *this;
        key.Same = same;
        return key;
    }

    const char* Name;
    TSessionKeyForm Form;
    std::string M::*Text = nullptr;
    bool M::*Flag = nullptr;
    int M::*Integer = nullptr;
    int64_t M::*Count = nullptr;
    const char* TextDefault = "";
    int64_t NumberDefault = 0;
    const char* Older = nullptr;
    bool FlagMinusOne = false;
    bool Compared = true;
    bool Saved = true;
    TSetFn Set = nullptr;
    TSaveFn Save = nullptr;
    TLoadFn Load = nullptr;
    TSameFn Same = nullptr;
};

// The forms whose text is read with a rule of its own, the same for every model.
namespace session_keys {
std::string ReadText(TIniFile& ini, const std::string& section, const char* key, const char* def,
                     const char* older);
bool ReadFlag(TIniFile& ini, const std::string& section, const char* key, bool def, const char* older);
void WriteFlag(TIniFile& ini, const std::string& section, const char* key, bool value, bool minusOne);
int64_t ReadCount(TIniFile& ini, const std::string& section, const char* key, int64_t def);
}  // namespace session_keys

// The rows' keys into the section, in the rows' order.
template <class M>
void SaveSessionKeys(std::span<const TSessionKey<std::type_identity_t<M>>> keys, const M& model,
                     TIniFile& ini, const std::string& section) {
    using namespace session_keys;
    for (const auto& key : keys) {
        if (!key.Saved) continue;
        if (key.Save) {
            key.Save(model, TSessionKeyPlace{ini, section, key.Name});
            continue;
        }
        switch (key.Form) {
            case TSessionKeyForm::Text: ini.WriteString(section, key.Name, model.*key.Text); break;
            case TSessionKeyForm::Flag:
                WriteFlag(ini, section, key.Name, model.*key.Flag, key.FlagMinusOne);
                break;
            case TSessionKeyForm::Integer: ini.WriteInteger(section, key.Name, model.*key.Integer); break;
            case TSessionKeyForm::Count: ini.WriteInt64(section, key.Name, model.*key.Count); break;
            case TSessionKeyForm::Custom: break;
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
            key.Load(model, TSessionKeyPlace{ini, section, key.Name});
            continue;
        }
        switch (key.Form) {
            case TSessionKeyForm::Text: {
                std::string text = ReadText(ini, section, key.Name, key.TextDefault, key.Older);
                if (key.Set)
                    (model.*key.Set)(text);
                else
                    model.*key.Text = std::move(text);
                break;
            }
            case TSessionKeyForm::Flag:
                model.*key.Flag = ReadFlag(ini, section, key.Name, key.NumberDefault != 0, key.Older);
                break;
            case TSessionKeyForm::Integer:
                model.*key.Integer = ini.ReadInteger(section, key.Name, static_cast<int>(key.NumberDefault));
                break;
            case TSessionKeyForm::Count:
                model.*key.Count = ReadCount(ini, section, key.Name, key.NumberDefault);
                break;
            case TSessionKeyForm::Custom: break;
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
            case TSessionKeyForm::Custom: break;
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
            case TSessionKeyForm::Custom: break;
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

// SaveToFile, LoadFromFile and SameAs of a model M whose keys are the table M::SessionKeys(): the
// base's keys first when the base is such a model too (its SaveToFile and the others are called),
// then M's own. M overrides ClassName, which names it in an invalid-cast error.
template <class M, class Base = TDataConvertModel>
class TKeyedModel : public Base {
public:
    using Base::Base;
    // Marks a model whose keys come from a table, so that a model derived from it saves those first.
    static constexpr bool kKeyedModel = true;

    void SaveToFile(const std::string& fileName, const std::string& section) override {
        if constexpr (kBaseKeyed) Base::SaveToFile(fileName, section);
        SaveSessionKeys(M::SessionKeys(), Self(), fileName, section);
    }
    void LoadFromFile(const std::string& fileName, const std::string& section) override {
        if constexpr (kBaseKeyed) Base::LoadFromFile(fileName, section);
        LoadSessionKeys(M::SessionKeys(), static_cast<M&>(*this), fileName, section);
    }
    bool SameAs(const TDataConvertModel& other) const override {
        const M& o = ModelCast<M>(other, Self().M::ClassName().c_str());
        if (!SameSessionKeys(M::SessionKeys(), Self(), o)) return false;
        if constexpr (kBaseKeyed) return Base::SameAs(other);
        return true;
    }

private:
    static constexpr bool kBaseKeyed = requires { Base::kKeyedModel; };
    const M& Self() const { return static_cast<const M&>(*this); }
};

}  // namespace quorlix

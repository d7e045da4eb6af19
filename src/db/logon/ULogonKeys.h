#pragma once
// The keys of a logon option, as one table per kind. Each row names a setting's key in a logon
// section, the member that holds it, its command-line parameter (and the plain name read when the
// parameter is empty), the connection field or provider option it becomes, its default, and what
// is special in reading or writing it. The option's LoadFromIni, SaveToIni, LoadFromParams,
// ToCmdLineParams, LoadFromConnection and ApplyToConnection all run over the same rows: a kind
// derives from TKeyedLogon<Kind> (or TKeyedLogon<Kind, TServerDBLogonOption>), which gives it the
// only six it has, and declares its table:
//
//   using O = TODBCDBLogonOption;
//   using K = TLogonKey<O>;
//   constexpr K kRows[] = {
//       K("Username", &O::Username).Param("username").OrPlain().Field(&TUniConnection::Username),
//       PasswordKey<O>().OrPlain(),
//       K("Server", &O::Server).Param("server").OrPlain().Field(&TUniConnection::Server),
//       UnicodeKey<O>().OrPlain().WhenEmpty("False"),
//   };
//   constexpr TLogonKeys<O> kKeys{"ODBC", kRows};
//   static_assert(LogonKeysComplete(kKeys));
//   const TLogonKeys<O>& O::LogonKeys() { return kKeys; }
//
// The rows stand in the order the parameters are read (LoadFromParams, and the names
// ReadParamNames gives), which is also the order of the command-line text and of the connection's
// settings. A section writes its keys in the rows' order too, unless the table names the keys it
// writes first (SectionLead); the command-line text likewise (CmdLineLead). The keys every logon
// has (the password keys, "UseUnicode", "UseSSH", "UseSSL", "DBType", the SSH and SSL keys) are
// read and written by TDBLogonOption before the rows; a row of such a member says so
// (NotInSection).
//
// Forms of a member (a missing key gives the row's default; the parameter's value is trimmed):
//
//   member        section                 parameter                    connection
//   std::string   the text                the text (AsGiven: untrimmed; Lower / LowerPrefixed:
//                                         lower-cased, the fallback's value too / not)
//     .Port(n)    checked as a port       checked as a port            Port: n when no number
//   bool          "1" / "0"               empty false, else "true"/"false" or a number
//                                                                      Option: "True" / "False"
//   int (.Port)   checked as a port       checked as a port; empty n   Port: 0 reads n
//
// Every row says where it is kept or why not: a row has a section key or NotInSection(why), a
// parameter or NoParam(why) (ClearedByParams: the parameters empty it), and a connection field or
// option, functions of its own (AppliedBy, ReadBackBy), or NoConnection(why); one applied and never
// read back says why (NotReadBack). A row is written to the command-line text with its parameter
// unless it is Secret (the password) or NotInCmdLine(why). A key whose reading or writing computes
// names its functions, written beside the table (LoadedBy, SavedBy, ReadBy, CmdLineBy, AppliedBy,
// ReadBackBy; BeforeSave runs before any key of the section is written). When(fn): the row counts
// only while fn says so (the MongoDB logon's two ways of connecting). LogonKeysComplete tells a
// table whose row lacks a part and its reason, or whose lead names a key it has not.
#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "db/logon/UDBLogonOption.h"
#include "platform/dac/UUniConnection.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/UStringList.h"

namespace quorlix {

enum class TLogonKeyForm { Text, Flag, Number, None };
enum class TLogonParamForm { Trimmed, AsGiven, Lower, LowerPrefixed };
enum class TLogonConnForm { None, Field, Port, Option, Constant };

// Where a row's key is read or written: the section of the file, under the row's name.
struct TLogonKeyPlace {
    TIniFile& Ini;
    const std::string& Section;
    const char* Key;

    std::string Read(const char* def = "") const { return Ini.ReadString(Section, Key, def); }
    void Write(std::string_view value) const { Ini.WriteString(Section, Key, value); }
};

template <class O>
struct TLogonKey {
    using TLoadFn = void (*)(O&, const TLogonKeyPlace&);
    using TSaveFn = void (*)(const O&, const TLogonKeyPlace&);
    using TPrepareFn = void (*)(O&);
    // The parameter's name and its fallback ("" for none).
    using TReadFn = void (*)(O&, const TStringList&, const std::string& name);
    // The row's pairs of the command-line text ("" for none).
    using TCmdLineFn = std::string (*)(const O&, const std::string& name);
    using TApplyFn = void (*)(O&, TUniConnection&);
    using TReadBackFn = void (*)(O&, const TUniConnection&);
    using TTest = bool (*)(const O&);

    // A member of O or of a base of O.
    constexpr TLogonKey(const char* name, std::string O::*member, const char* def = "")
        : Name(name), Form(TLogonKeyForm::Text), Text(member), Default(def) {}
    constexpr TLogonKey(const char* name, bool O::*member)
        : Name(name), Form(TLogonKeyForm::Flag), Flag(member) {}
    constexpr TLogonKey(const char* name, int O::*member, int def)
        : Name(name), Form(TLogonKeyForm::Number), Number(member), NumberDefault(def) {}
    // A row of the connection alone: no member, no key, no parameter.
    explicit constexpr TLogonKey(const char* name) : Name(name), Form(TLogonKeyForm::None) {}
    constexpr TLogonKey() : Name(""), Form(TLogonKeyForm::None) {}

    // ---- the section ----
    // Not a key of the kind's own: kept by every logon's keys, or nowhere (why).
    constexpr TLogonKey NotInSection(const char* why) const {
        return With([&](auto& k) { k.NoSectionWhy = Why(why); });
    }
    // A port: checked when read from a section or a parameter (PortNumber, PortParam); def is the
    // section's default and what a text that is no number applies.
    constexpr TLogonKey Port(int def) const {
        return With([&](auto& k) {
            k.IsPort = true;
            k.NumberDefault = def;
        });
    }
    // Trimmed when read and written, and left out of the section and the command-line text when empty.
    constexpr TLogonKey Optional() const {
        return With([](auto& k) { k.IsOptional = true; });
    }
    // An older key read when the row's key gives an empty text, with its own default.
    constexpr TLogonKey OrOlder(const char* key, const char* def) const {
        return With([&](auto& k) {
            k.Older = key;
            k.OlderDefault = def;
        });
    }
    constexpr TLogonKey LoadedBy(TLoadFn fn) const {
        return With([&](auto& k) {
            k.Load = fn;
            k.HasLoad = true;
        });
    }
    constexpr TLogonKey SavedBy(TSaveFn fn) const {
        return With([&](auto& k) {
            k.Save = fn;
            k.HasSave = true;
        });
    }
    constexpr TLogonKey BeforeSave(TPrepareFn fn) const {
        return With([&](auto& k) { k.Prepare = fn; });
    }
    // The row counts (section, parameters, command-line text) only while test says so.
    constexpr TLogonKey When(TTest test) const {
        return With([&](auto& k) { k.Applies = test; });
    }

    // ---- the parameters ----
    // The parameter <kind prefix>_<word>.
    constexpr TLogonKey Param(const char* word) const {
        return With([&](auto& k) { k.ParamWord = word; });
    }
    // The name read when the parameter's value is empty: the word itself, or another name.
    constexpr TLogonKey OrPlain() const {
        return With([](auto& k) { k.Fallback = k.ParamWord; });
    }
    constexpr TLogonKey Or(const char* fallback) const {
        return With([&](auto& k) { k.Fallback = fallback; });
    }
    constexpr TLogonKey Lower() const {
        return With([](auto& k) { k.ParamForm = TLogonParamForm::Lower; });
    }
    constexpr TLogonKey LowerPrefixed() const {
        return With([](auto& k) { k.ParamForm = TLogonParamForm::LowerPrefixed; });
    }
    // The text an empty parameter gives.
    constexpr TLogonKey WhenEmpty(const char* text) const {
        return With([&](auto& k) { k.EmptyText = text; });
    }
    constexpr TLogonKey NoParam(const char* why) const {
        return With([&](auto& k) { k.NoParamWhy = Why(why); });
    }
    constexpr TLogonKey ClearedByParams(const char* why) const {
        return With([&](auto& k) {
            k.NoParamWhy = Why(why);
            k.Cleared = true;
        });
    }
    constexpr TLogonKey ReadBy(TReadFn fn) const {
        return With([&](auto& k) {
            k.Read = fn;
            k.HasRead = true;
        });
    }
    // The password: read as given, never written to the command-line text.
    constexpr TLogonKey Secret() const {
        return With([](auto& k) {
            k.IsSecret = true;
            k.ParamForm = TLogonParamForm::AsGiven;
        });
    }
    constexpr TLogonKey NotInCmdLine(const char* why) const {
        return With([&](auto& k) { k.NoCmdLineWhy = Why(why); });
    }
    constexpr TLogonKey CmdLineBy(TCmdLineFn fn) const {
        return With([&](auto& k) {
            k.CmdLine = fn;
            k.HasCmdLine = true;
        });
    }
    // A flag whose value written (section, command-line text, connection) is test's, not the member's.
    constexpr TLogonKey WrittenAs(TTest test) const {
        return With([&](auto& k) { k.Written = test; });
    }

    // ---- the connection ----
    constexpr TLogonKey Field(std::string TUniConnection::*field) const {
        return With([&](auto& k) {
            k.Conn = TLogonConnForm::Field;
            k.ConnField = field;
        });
    }
    // The connection's port; with ZeroReadsDefault a port of 0 reads back as the row's default.
    constexpr TLogonKey PortField() const {
        return With([](auto& k) { k.Conn = TLogonConnForm::Port; });
    }
    constexpr TLogonKey ZeroReadsDefault() const {
        return With([](auto& k) { k.ZeroIsDefault = true; });
    }
    constexpr TLogonKey Option(const char* name) const {
        return With([&](auto& k) {
            k.Conn = TLogonConnForm::Option;
            k.OptionName = name;
        });
    }
    constexpr TLogonKey AppliedBy(TApplyFn fn) const {
        return With([&](auto& k) {
            k.Apply = fn;
            k.HasApply = true;
        });
    }
    constexpr TLogonKey ReadBackBy(TReadBackFn fn) const {
        return With([&](auto& k) {
            k.ReadBack = fn;
            k.HasReadBack = true;
        });
    }
    constexpr TLogonKey NotReadBack(const char* why) const {
        return With([&](auto& k) { k.NoReadBackWhy = Why(why); });
    }
    // Not applied to the connection nor read back (a form given before is dropped).
    constexpr TLogonKey NoConnection(const char* why) const {
        return With([&](auto& k) {
            k.NoConnectionWhy = Why(why);
            k.Conn = TLogonConnForm::None;
        });
    }

    // What the row has, for the walks and the checks of a table.
    constexpr bool InSection() const { return Form != TLogonKeyForm::None && !NoSectionWhy; }
    constexpr bool HasParam() const { return ParamWord || HasRead; }
    constexpr bool InCmdLine() const { return (ParamWord || HasCmdLine) && !IsSecret && !NoCmdLineWhy; }
    constexpr bool HasConnection() const { return Conn != TLogonConnForm::None || HasApply || HasReadBack; }
    // A field or option is read back as it is, also when the row applies it by a function.
    constexpr bool ReadsBack() const {
        return HasReadBack || (Conn != TLogonConnForm::None && Conn != TLogonConnForm::Constant);
    }

    const char* Name;
    TLogonKeyForm Form;
    std::string O::*Text = nullptr;
    bool O::*Flag = nullptr;
    int O::*Number = nullptr;
    // The section: the text default, a number's or port's default (also what a port that is no
    // number applies), an older key with its default, the row's functions.
    const char* Default = "";
    int NumberDefault = 0;
    bool IsPort = false, IsOptional = false;
    const char *Older = nullptr, *OlderDefault = "";
    TLoadFn Load = nullptr;
    TSaveFn Save = nullptr;
    TPrepareFn Prepare = nullptr;
    TTest Applies = nullptr;
    // The parameter and the command-line text.
    const char *ParamWord = nullptr, *Fallback = nullptr, *EmptyText = nullptr;
    TLogonParamForm ParamForm = TLogonParamForm::Trimmed;
    bool Cleared = false, IsSecret = false;
    TReadFn Read = nullptr;
    TCmdLineFn CmdLine = nullptr;
    TTest Written = nullptr;
    // The connection.
    TLogonConnForm Conn = TLogonConnForm::None;
    std::string TUniConnection::*ConnField = nullptr;
    const char *OptionName = nullptr, *ConstantText = nullptr;
    bool ZeroIsDefault = false;
    TApplyFn Apply = nullptr;
    TReadBackFn ReadBack = nullptr;
    // Which functions the row was given (known without comparing a function's address, which is
    // no constant expression in every build).
    bool HasLoad = false, HasSave = false, HasRead = false;
    bool HasCmdLine = false, HasApply = false, HasReadBack = false;
    // Why a part is left out.
    const char *NoSectionWhy = nullptr, *NoParamWhy = nullptr, *NoCmdLineWhy = nullptr;
    const char *NoReadBackWhy = nullptr, *NoConnectionWhy = nullptr;

    template <class F>
    constexpr TLogonKey With(F change) const {
        TLogonKey key = *this;
        change(key);
        return key;
    }

    static constexpr const char* Why(const char* why) {
        if (!why || !*why) throw std::logic_error("a logon key left out says why");
        return why;
    }
};

// A provider option that is always the same text.
template <class O>
constexpr TLogonKey<O> ConstantOption(const char* name, const char* text) {
    TLogonKey<O> key(name);
    key.Conn = TLogonConnForm::Constant;
    key.OptionName = name;
    key.ConstantText = text;
    return key;
}
// The password of every kind: read as given, the connection's password; its keys are every logon's.
template <class O>
constexpr TLogonKey<O> PasswordKey() {
    return TLogonKey<O>("Password", &O::Password)
        .NotInSection("the password keys of every logon")
        .Param("password")
        .Secret()
        .Field(&TUniConnection::Password);
}
// The "UseUnicode" of every kind: its key is every logon's; the parameter <prefix>_unicode,
// lower-cased, into the provider option "UseUnicode".
template <class O>
constexpr TLogonKey<O> UnicodeKey() {
    return TLogonKey<O>("UseUnicode", &O::UseUnicode)
        .NotInSection("a key of every logon")
        .Param("unicode")
        .Lower()
        .Option("UseUnicode");
}

// The rows of a kind, and the orders in which a section and the command-line text write them.
template <class O>
struct TLogonKeys {
    // The parameters are ParamPrefix + "_" + a row's word: "mysql_username".
    const char* ParamPrefix;
    // In the order the parameters are read.
    std::span<const TLogonKey<O>> Rows;
    // The section's keys written first, in this order; the other rows follow in their order.
    std::span<const char* const> SectionLead = {};
    // The parameters of the command-line text written first (by row name), in this order.
    std::span<const char* const> CmdLineLead = {};
};

// Rows of several arrays as one (a kind's table made of shared rows and its own).
template <class O, size_t... N>
constexpr std::array<TLogonKey<O>, (N + ...)> JoinKeys(const std::array<TLogonKey<O>, N>&... parts) {
    std::array<TLogonKey<O>, (N + ...)> all{};
    size_t at = 0;
    auto add = [&](const auto& part) {
        for (const auto& key : part) all[at++] = key;
    };
    (add(parts), ...);
    return all;
}

// Every row has each of its parts or the reason why not, and every lead names a row of its part
// once.
template <class O>
consteval bool LogonKeysComplete(const TLogonKeys<O>& keys) {
    for (const auto& key : keys.Rows) {
        if (key.Form != TLogonKeyForm::None) {
            if (!key.InSection() && !key.NoSectionWhy) return false;
            if (key.HasLoad != key.HasSave) return false;
            if (!key.HasParam() && !key.NoParamWhy) return false;
        }
        if (!key.HasConnection() && !key.NoConnectionWhy) return false;
        if (key.HasConnection() && !key.ReadsBack() && !key.NoReadBackWhy &&
            key.Conn != TLogonConnForm::Constant)
            return false;
        if (key.Cleared && key.Form != TLogonKeyForm::Text) return false;
    }
    auto leads = [&](std::span<const char* const> lead, auto has) {
        for (size_t i = 0; i < lead.size(); ++i) {
            size_t rows = 0;
            for (const auto& key : keys.Rows)
                if (has(key) && std::string_view(key.Name) == lead[i]) ++rows;
            if (rows != 1) return false;
            for (size_t j = 0; j < i; ++j)
                if (std::string_view(lead[j]) == lead[i]) return false;
        }
        return true;
    };
    return leads(keys.SectionLead, [](const auto& k) { return k.InSection(); }) &&
           leads(keys.CmdLineLead, [](const auto& k) { return k.InCmdLine(); });
}

// The reads of parameters and the texts of the walks, the same for every kind.
namespace logon_keys {
// The trimmed value of `prefixed`; when that is empty and fallback is not empty, the trimmed
// value of `fallback`. Notes both names for ReadParamNames.
std::string ParamValue(const TStringList& params, const std::string& prefixed,
                       const std::string& fallback = std::string());
// The same for a password, which is taken exactly as given (never trimmed).
std::string ParamPassword(const TStringList& params, const std::string& prefixed,
                          const std::string& fallback = std::string());
// ParamValue of a port: its text when it is empty or a port; any other value raises, naming the
// parameter it came from (PortNumber).
std::string PortParam(const TStringList& params, const std::string& prefixed,
                      const std::string& fallback = std::string());
// ParamValue with the prefixed value lower-cased (and the fallback's too when lowerFallback).
std::string LowerParamValue(const TStringList& params, const std::string& prefixed,
                            const std::string& fallback = std::string(), bool lowerFallback = true);
// " name=\"value\"".
std::string CmdLinePair(const std::string& name, const std::string& value);
// A provider option of the connection, and setting one (an empty value removes it).
std::string GetOption(const TUniConnection& connection, const std::string& name);
void SetOption(TUniConnection& connection, const std::string& name, const std::string& value);

// While one lives, the parameter reads above append the names they read to names (the names of
// TDBLogonOption::ReadParamNames).
class TParamNameNote {
public:
    explicit TParamNameNote(std::vector<std::string>& names);
    ~TParamNameNote();
    TParamNameNote(const TParamNameNote&) = delete;
    TParamNameNote& operator=(const TParamNameNote&) = delete;
};

// The section's text of a text row, and checking a port's; a flag's and a number's.
std::string ReadKeyText(const TIniFile& ini, const std::string& section, const char* key, const char* def,
                        const char* older, const char* olderDefault, bool optional, bool port,
                        int portDefault);
bool ReadKeyFlag(const TIniFile& ini, const std::string& section, const char* key);
int ReadKeyNumber(const TIniFile& ini, const std::string& section, const char* key, bool port, int def);
// A parameter row's text, flag and number.
std::string ReadParamText(const TStringList& params, const std::string& name, const std::string& fallback,
                          TLogonParamForm form, bool port, const char* emptyText);
bool ReadParamFlag(const TStringList& params, const std::string& name, const std::string& fallback);
int ReadParamNumber(const TStringList& params, const std::string& name, const std::string& fallback, int def);
// The connection's port from a text ("def" when it is no number), and back.
int PortOfText(const std::string& text, int def);
std::string PortTextOf(int port, bool zeroIsDefault, int def);
bool OptionFlag(const TUniConnection& connection, const char* name);

// The rows of a walk in its order: the lead's first, then the others in the rows' order.
template <class O, class Has, class F>
void ForEachInOrder(const TLogonKeys<O>& keys, std::span<const char* const> lead, Has has, F f) {
    for (const char* name : lead)
        for (const auto& key : keys.Rows)
            if (has(key) && std::string_view(key.Name) == name) f(key);
    for (const auto& key : keys.Rows)
        if (has(key) && std::none_of(lead.begin(), lead.end(),
                                     [&](const char* name) { return std::string_view(key.Name) == name; }))
            f(key);
}

template <class O>
bool Counts(const TLogonKey<O>& key, const O& option) {
    return !key.Applies || key.Applies(option);
}

template <class O>
std::string ParamName(const TLogonKeys<O>& keys, const TLogonKey<O>& key) {
    return key.ParamWord ? std::string(keys.ParamPrefix) + "_" + key.ParamWord : std::string();
}

template <class O>
void LoadSection(const TLogonKeys<O>& keys, O& option, TIniFile& ini, const std::string& section) {
    ForEachInOrder(
        keys, keys.SectionLead, [](const auto& key) { return key.InSection(); },
        [&](const TLogonKey<O>& key) {
            if (!Counts(key, option)) return;
            if (key.Load) return key.Load(option, TLogonKeyPlace{ini, section, key.Name});
            switch (key.Form) {
                case TLogonKeyForm::Text:
                    option.*key.Text =
                        ReadKeyText(ini, section, key.Name, key.Default, key.Older, key.OlderDefault,
                                    key.IsOptional, key.IsPort, key.NumberDefault);
                    break;
                case TLogonKeyForm::Flag: option.*key.Flag = ReadKeyFlag(ini, section, key.Name); break;
                case TLogonKeyForm::Number:
                    option.*key.Number = ReadKeyNumber(ini, section, key.Name, key.IsPort, key.NumberDefault);
                    break;
                case TLogonKeyForm::None: break;
            }
        });
}

template <class O>
void SaveSection(const TLogonKeys<O>& keys, const O& option, TIniFile& ini, const std::string& section) {
    ForEachInOrder(
        keys, keys.SectionLead, [](const auto& key) { return key.InSection(); },
        [&](const TLogonKey<O>& key) {
            if (!Counts(key, option)) return;
            if (key.Save) return key.Save(option, TLogonKeyPlace{ini, section, key.Name});
            switch (key.Form) {
                case TLogonKeyForm::Text: {
                    const std::string& text = option.*key.Text;
                    if (!key.IsOptional) {
                        ini.WriteString(section, key.Name, text);
                    } else if (const std::string trimmed = Trim(text); !trimmed.empty()) {
                        ini.WriteString(section, key.Name, trimmed);
                    }
                    break;
                }
                case TLogonKeyForm::Flag:
                    ini.WriteBool(section, key.Name, key.Written ? key.Written(option) : option.*key.Flag);
                    break;
                case TLogonKeyForm::Number: ini.WriteInteger(section, key.Name, option.*key.Number); break;
                case TLogonKeyForm::None: break;
            }
        });
}

template <class O>
void LoadParams(const TLogonKeys<O>& keys, O& option, const TStringList& params) {
    for (const TLogonKey<O>& key : keys.Rows) {
        if (!key.HasParam() && !key.Cleared) continue;
        if (!Counts(key, option)) continue;
        const std::string name = ParamName(keys, key);
        if (key.Read) {
            key.Read(option, params, name);
            continue;
        }
        if (key.Cleared) {
            (option.*key.Text).clear();
            continue;
        }
        const std::string fallback = key.Fallback ? key.Fallback : "";
        switch (key.Form) {
            case TLogonKeyForm::Text:
                option.*key.Text =
                    ReadParamText(params, name, fallback, key.ParamForm, key.IsPort, key.EmptyText);
                break;
            case TLogonKeyForm::Flag: option.*key.Flag = ReadParamFlag(params, name, fallback); break;
            case TLogonKeyForm::Number:
                option.*key.Number = ReadParamNumber(params, name, fallback, key.NumberDefault);
                break;
            case TLogonKeyForm::None: break;
        }
    }
}

template <class O>
std::string CmdLineText(const TLogonKeys<O>& keys, const O& option) {
    std::string text;
    ForEachInOrder(
        keys, keys.CmdLineLead, [](const auto& key) { return key.InCmdLine(); },
        [&](const TLogonKey<O>& key) {
            if (!Counts(key, option)) return;
            const std::string name = ParamName(keys, key);
            if (key.CmdLine) {
                text += key.CmdLine(option, name);
                return;
            }
            switch (key.Form) {
                case TLogonKeyForm::Text:
                    if (!key.IsOptional) {
                        text += CmdLinePair(name, option.*key.Text);
                    } else if (const std::string trimmed = Trim(option.*key.Text); !trimmed.empty()) {
                        text += CmdLinePair(name, trimmed);
                    }
                    break;
                case TLogonKeyForm::Flag:
                    text +=
                        CmdLinePair(name, BoolToStr(key.Written ? key.Written(option) : option.*key.Flag));
                    break;
                case TLogonKeyForm::Number: text += CmdLinePair(name, IntToStr(option.*key.Number)); break;
                case TLogonKeyForm::None: break;
            }
        });
    return text;
}

template <class O>
void ApplyRows(const TLogonKeys<O>& keys, O& option, TUniConnection& connection) {
    for (const TLogonKey<O>& key : keys.Rows) {
        if (key.Apply) {
            key.Apply(option, connection);
            continue;
        }
        switch (key.Conn) {
            case TLogonConnForm::None: break;
            case TLogonConnForm::Field: connection.*key.ConnField = option.*key.Text; break;
            case TLogonConnForm::Port:
                connection.Port = key.Form == TLogonKeyForm::Number
                                      ? option.*key.Number
                                      : PortOfText(option.*key.Text, key.NumberDefault);
                break;
            case TLogonConnForm::Option:
                SetOption(connection, key.OptionName,
                          key.Form == TLogonKeyForm::Flag
                              ? BoolToStr(key.Written ? key.Written(option) : option.*key.Flag)
                              : option.*key.Text);
                break;
            case TLogonConnForm::Constant: SetOption(connection, key.OptionName, key.ConstantText); break;
        }
    }
}

template <class O>
void ReadBackRows(const TLogonKeys<O>& keys, O& option, const TUniConnection& connection) {
    for (const TLogonKey<O>& key : keys.Rows) {
        if (key.ReadBack) {
            key.ReadBack(option, connection);
            continue;
        }
        if (!key.ReadsBack()) continue;
        switch (key.Conn) {
            case TLogonConnForm::Field: option.*key.Text = connection.*key.ConnField; break;
            case TLogonConnForm::Port:
                if (key.Form == TLogonKeyForm::Number)
                    option.*key.Number =
                        connection.Port == 0 && key.ZeroIsDefault ? key.NumberDefault : connection.Port;
                else
                    option.*key.Text = PortTextOf(connection.Port, key.ZeroIsDefault, key.NumberDefault);
                break;
            case TLogonConnForm::Option:
                if (key.Form == TLogonKeyForm::Flag)
                    option.*key.Flag = OptionFlag(connection, key.OptionName);
                else
                    option.*key.Text = GetOption(connection, key.OptionName);
                break;
            case TLogonConnForm::None:
            case TLogonConnForm::Constant: break;
        }
    }
}
}  // namespace logon_keys

// The six operations of a logon option whose keys are the table O::LogonKeys(): the keys of every
// logon first (Base's LoadFromIni / SaveToIni), then the rows. O declares none of the six (they are
// final here), so that what it reads, writes and applies are the rows of one table.
template <class O, class Base = TDBLogonOption>
class TKeyedLogon : public Base {
public:
    using Base::Base;

    void LoadFromIni(const std::string& fileName, const std::string& section) final {
        Base::LoadFromIni(fileName, section);
        auto ini = Base::OpenIniForLoad(fileName);
        logon_keys::LoadSection(O::LogonKeys(), Self(), *ini, section);
    }
    void SaveToIni(const std::string& fileName, const std::string& section) final {
        for (const auto& key : O::LogonKeys().Rows)
            if (key.Prepare) key.Prepare(Self());
        Base::SaveToIni(fileName, section);
        auto ini = Base::OpenIniForSave(fileName);
        logon_keys::SaveSection(O::LogonKeys(), Self(), *ini, section);
    }
    void LoadFromParams(const TStringList& params) final {
        logon_keys::LoadParams(O::LogonKeys(), Self(), params);
    }
    std::string ToCmdLineParams() const final {
        return logon_keys::CmdLineText(O::LogonKeys(), static_cast<const O&>(*this));
    }
    void LoadFromConnection(const TUniConnection& connection) final {
        logon_keys::ReadBackRows(O::LogonKeys(), Self(), connection);
    }
    void ApplyToConnection(TUniConnection& connection) final {
        logon_keys::ApplyRows(O::LogonKeys(), Self(), connection);
    }

private:
    O& Self() { return static_cast<O&>(*this); }
};

}  // namespace quorlix

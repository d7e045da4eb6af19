/*
 * Implements the reads and conversions that the key tables share. Parameters are read trimmed, as
 * given or lower-cased, with a fallback name used when the prefixed value is empty. Section keys
 * are read with defaults and an older key, and a port text that is no port is refused with the
 * place it came from. Each parameter read notes its names in a thread-local sink while a
 * TParamNameNote lives. That is how ReadParamNames lists names whatever the values are.
 */
#include "db/logon/ULogonKeys.h"

#include "db/logon/ULogonOption.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix::logon_keys {

namespace {

// Set while a TParamNameNote lives: the parameter reads note their names here.
thread_local std::vector<std::string>* gParamNameSink = nullptr;

// Both names are noted even when the fallback is never consulted, and empty names are skipped. So
// "mysql_server" with fallback "server" notes both names.
void NoteParamNames(const std::string& prefixed, const std::string& fallback) {
    if (!gParamNameSink) return;
    for (const std::string* name : {&prefixed, &fallback})
        if (!name->empty()) gParamNameSink->push_back(*name);
}

}  // namespace

// Notes do not nest: the sink is one pointer per thread, and the destructor sets it back to null.
TParamNameNote::TParamNameNote(std::vector<std::string>& names) { gParamNameSink = &names; }

TParamNameNote::~TParamNameNote() { gParamNameSink = nullptr; }

std::string ParamValue(const TStringList& params, const std::string& prefixed, const std::string& fallback) {
    NoteParamNames(prefixed, fallback);
    std::string value = Trim(params.Values(prefixed));
    // The fallback is read only when the prefixed value is empty after trimming, so "mysql_server=
    // " falls back to "server".
    if (value.empty() && !fallback.empty()) value = Trim(params.Values(fallback));
    return value;
}

std::string ParamPassword(const TStringList& params, const std::string& prefixed,
                          const std::string& fallback) {
    NoteParamNames(prefixed, fallback);
    // An untrimmed password of blanks counts as given, so the fallback is not read.
    std::string value = params.Values(prefixed);
    if (value.empty() && !fallback.empty()) value = params.Values(fallback);
    return value;
}

std::string PortParam(const TStringList& params, const std::string& prefixed, const std::string& fallback) {
    const std::string value = ParamValue(params, prefixed, fallback);
    // This finds which parameter supplied the value, so a refused port names it. With
    // "interbase_port" empty and "port=abc", the message names "port".
    const bool fromPrefixed = !Trim(params.Values(prefixed)).empty();
    PortNumber(value, 0, ParamPlace(fromPrefixed || fallback.empty() ? prefixed : fallback));
    return value;
}

std::string LowerParamValue(const TStringList& params, const std::string& prefixed,
                            const std::string& fallback, bool lowerFallback) {
    NoteParamNames(prefixed, fallback);
    std::string value = LowerCase(Trim(params.Values(prefixed)));
    if (value.empty() && !fallback.empty()) {
        value = Trim(params.Values(fallback));
        if (lowerFallback) value = LowerCase(value);
    }
    return value;
}

std::string CmdLinePair(const std::string& name, const std::string& value) {
    return " " + name + "=\"" + value + "\"";
}

std::string GetOption(const TUniConnection& connection, const std::string& name) {
    return connection.SpecificOptions.Values(name);
}

void SetOption(TUniConnection& connection, const std::string& name, const std::string& value) {
    connection.SpecificOptions.SetValue(name, value);
}

std::string ReadKeyText(const TIniFile& ini, const std::string& section, const char* key, const char* def,
                        const char* older, const char* olderDefault, bool optional, bool port,
                        int portDefault) {
    // For a port row with no text default, the missing key reads as the port default, for example
    // "3050". The older key is tried only when this text is empty.
    std::string text = ini.ReadString(section, key, port && !*def ? IntToStr(portDefault) : std::string(def));
    if (text.empty() && older) text = ini.ReadString(section, older, olderDefault);
    if (optional) text = Trim(text);
    // Refuses a text that is no port and names the file, section and key.
    if (port) PortNumber(text, portDefault, IniKeyPlace(ini.FileName(), section, key));
    return text;
}

bool ReadKeyFlag(const TIniFile& ini, const std::string& section, const char* key) {
    return ini.ReadBool(section, key, false);
}

int ReadKeyNumber(const TIniFile& ini, const std::string& section, const char* key, bool port, int def) {
    return port ? ReadPort(ini, section, key, def) : ini.ReadInteger(section, key, def);
}

std::string ReadParamText(const TStringList& params, const std::string& name, const std::string& fallback,
                          TLogonParamForm form, bool port, const char* emptyText) {
    std::string value;
    if (port) {
        // Port rows always go through PortParam, whatever their parameter form, so the value is
        // checked.
        value = PortParam(params, name, fallback);
    } else {
        switch (form) {
            case TLogonParamForm::Trimmed: value = ParamValue(params, name, fallback); break;
            case TLogonParamForm::AsGiven: value = ParamPassword(params, name, fallback); break;
            case TLogonParamForm::Lower: value = LowerParamValue(params, name, fallback, true); break;
            case TLogonParamForm::LowerPrefixed:
                value = LowerParamValue(params, name, fallback, false);
                break;
        }
    }
    // WhenEmpty substitutes its text only after both names gave nothing, as when "False" is used
    // for an absent unicode parameter.
    if (value.empty() && emptyText) value = emptyText;
    return value;
}

bool ReadParamFlag(const TStringList& params, const std::string& name, const std::string& fallback) {
    const std::string value = LowerParamValue(params, name, fallback);
    // An absent flag parameter reads false.
    return value.empty() ? false : StrToBool(value);
}

int ReadParamNumber(const TStringList& params, const std::string& name, const std::string& fallback,
                    int def) {
    const std::string value = PortParam(params, name, fallback);
    // PortParam has already refused a non-number, so StrToInt only sees a port here.
    return value.empty() ? def : StrToInt(value);
}

// A text that is no number gives the default: "abc" with 3050 gives 3050.
int PortOfText(const std::string& text, int def) { return StrToIntDef(Trim(text), def); }

std::string PortTextOf(int port, bool zeroIsDefault, int def) {
    // A connection port of 0 is written back as the default only when the row asks for it.
    return port == 0 && zeroIsDefault ? IntToStr(def) : IntToStr(port);
}

bool OptionFlag(const TUniConnection& connection, const char* name) {
    // An option whose text is not a boolean reads as false.
    return StrToBoolDef(Trim(GetOption(connection, name)), false);
}

}  // namespace quorlix::logon_keys

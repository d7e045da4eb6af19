/*
 * Maps session files to convert types and builds sessions, and their set models, from the shape of
 * the convert type. Init fills the extension list and the file-setting map once, through the
 * derived factory's virtual hooks; the lookups only read those two tables. Opening a file takes
 * its convert type from the file or else from its extension, turns a "SelectFile" destination into
 * a concrete one, then builds the session with its kind's file settings and loads it. The
 * set-model creators choose the one-to-one, several-to-one or several-to-several model and leave
 * item-level models to the derived factory's virtual creators.
 */
#include "transfer/session/UConvertSessionObjectFactory.h"

#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestOptions.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UItemMapOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/run/UOutputer.h"
#include "transfer/session/UConvertSession.h"
#include "transfer/session/USessionExecutor.h"

namespace quorlix {

TConvertSessionObjectFactory::TConvertSessionObjectFactory() = default;
TConvertSessionObjectFactory::~TConvertSessionObjectFactory() = default;

void TConvertSessionObjectFactory::Init() {
    // The flag is set before the hooks run, so a second call does nothing; if a hook raises, the
    // flag stays set and the tables stay as far as they were filled.
    if (Initialized) return;
    Initialized = true;
    InitConvertTypeExts();
    InitSessionFileSettings();
}

bool TConvertSessionObjectFactory::IsSessionFileExt(const std::string& fileName) {
    const std::string ext = ExtractFileExt(fileName);
    // A name with no extension is never a session file, whatever the list holds.
    if (ext.empty()) return false;
    // Linear search in registration order with an exact compare, so "a.ULD" does not match ".uld".
    for (size_t i = 0; i < ConvertTypeExts.Count(); ++i)
        if (ConvertTypeExts.Names(i) == ext) return true;
    return false;
}

std::string TConvertSessionObjectFactory::GetConvertTypeByExt(const std::string& ext) {
    // The extension is compared with its dot, as registered; the first matching row wins, so
    // ".ulq" gives "MongoQueryToTable".
    for (size_t i = 0; i < ConvertTypeExts.Count(); ++i)
        if (ConvertTypeExts.Names(i) == ext) return ConvertTypeExts.ValueFromIndex(i);
    return std::string();
}

TSessionFileSetting TConvertSessionObjectFactory::GetSessionFileSetting(const std::string& convertType) {
    auto it = SessionFileSettings.find(convertType);
    // find rather than operator[], so looking up an unknown type does not add an empty entry to
    // the map.
    return it == SessionFileSettings.end() ? TSessionFileSetting{} : it->second;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::NewConvertSession(
    const TConvertTypeOptions& convertTypeOptions) {
    auto session = std::make_unique<TConvertSession>(convertTypeOptions);
    // An unregistered type gets the default setting, so its SectionName is empty and SaveSettings
    // falls back to "Convert".
    session->ApplyFileSetting(GetSessionFileSetting(convertTypeOptions.ConvertType));
    return session;
}

std::unique_ptr<TConvertSession> TConvertSessionObjectFactory::OpenConvertSession(
    const std::string& fileName) {
    // Checked first, so a missing file raises EInOutError naming it instead of failing later
    // inside the type reader.
    if (!FileExists(fileName)) throw EInOutError("Session file not found: " + fileName);
    std::unique_ptr<TConvertTypeOptions> type = TConvertTypeOptions::CreateFromFile(fileName);
    // Used when the file holds no type: "a.ula" gives "MongoCollectionSetToTableSet"; an
    // unregistered extension passes an empty name to CreateByName.
    if (!type) type = TConvertTypeOptions::CreateByName(GetConvertTypeByExt(ExtractFileExt(fileName)));
    // The destination placeholder is resolved from the file name before the session exists,
    // because the session builds its destination models from DestType; the set form adds "Set" to
    // the same type.
    if (type->DestType == "SelectFile")
        type->DestType = TConvertTypeOptions::GetUnloadDestType(fileName);
    else if (type->DestType == "SelectFileSet")
        type->DestType = TConvertTypeOptions::GetUnloadDestType(fileName) + "Set";
    // The session keeps its own copy of the type, so the local type object can be freed when this
    // returns; LoadFromFile then fills the models it built.
    std::unique_ptr<TConvertSession> session = NewConvertSession(*type);
    session->LoadFromFile(fileName);
    return session;
}

std::unique_ptr<TTaskSession> TConvertSessionObjectFactory::OpenSession(const std::string& fileName) {
    return OpenConvertSession(fileName);
}

std::unique_ptr<TSessionExecutor> TConvertSessionObjectFactory::NewSessionExecutor(
    const std::string& fileName) {
    return std::make_unique<TConvertSessionExecutor>();
}

std::unique_ptr<TOutputer> TConvertSessionObjectFactory::NewOutputer(const std::string& sessionFile,
                                                                     const std::string& logFile) {
    auto outputer = std::make_unique<TLogConvertOutputer>();
    outputer->SetLogFile(logFile);
    return outputer;
}

namespace {

// One source to one destination: neither side is a set (a single source with a destination set is
// no kind of this product).
bool IsSingleToSingle(const TConvertTypeOptions& t) { return t.IsOneToOne() && !IsSetType(t.DestType); }

}  // namespace

bool TConvertSessionObjectFactory::IsFileSourceType(const std::string& sourceType) {
    // Exact, case-sensitive names: "csv" is not a file type.
    static const char* const kFileTypes[] = {"Txt", "Csv",  "Tsv", "Ini", "Excel",
                                             "Xml", "Json", "Rdf", "Sql", "Html"};
    for (const char* t : kFileTypes)
        if (sourceType == t) return true;
    return false;
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    TConvertTypeOptions& convertTypeOptions) {
    // One to one: the set wraps a single source model made for the convert type's own source type.
    if (IsSingleToSingle(convertTypeOptions))
        return NewModel<T1ItemSourceSetOptions>(convertTypeOptions.SourceType,
                                                NewSourceOptions(convertTypeOptions.SourceType));
    // Both set kinds build their item source model for the item type that GetSetItemType takes
    // from the set type, not for the set type itself.
    const std::string itemType = GetSetItemType(convertTypeOptions.SourceType);
    // Several-to-one and several-to-several share one class and differ only in the set-type key;
    // both keep a pointer to the session's convert type.
    if (convertTypeOptions.IsNToOne())
        return NewModel<TNItemSourceSetOptions>(&convertTypeOptions, "SetTypeNTo1",
                                                NewSourceOptions(itemType),
                                                NewSourceSetChoiceOptions(convertTypeOptions));
    if (convertTypeOptions.IsNToN())
        return NewModel<TNItemSourceSetOptions>(&convertTypeOptions, "SetTypeNToN",
                                                NewSourceOptions(itemType),
                                                NewSourceSetChoiceOptions(convertTypeOptions));
    // Any other shape, such as one source to a destination set, ends here.
    throw Exception("TConvertSessionObjectFactory.NewSourceSetOptions Error ConvertTypeOptions: " +
                    convertTypeOptions.GetTypeText());
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(
    TConvertTypeOptions& convertTypeOptions) {
    // Several-to-one shares the single-destination model with one to one: every source writes into
    // the one DestType destination.
    if (IsSingleToSingle(convertTypeOptions) || convertTypeOptions.IsNToOne())
        return NewModel<T1ItemDestSetOptions>(convertTypeOptions.DestType,
                                              NewDestOptions(convertTypeOptions.DestType));
    if (convertTypeOptions.IsNToN()) {
        const std::string itemType = GetSetItemType(convertTypeOptions.DestType);
        // Unlike the source side, both the item model and the contain model are made for the item
        // type.
        return NewModel<TNItemDestSetOptions>(itemType, NewDestOptions(itemType),
                                              NewDestSetContainOptions(itemType));
    }
    throw Exception("TConvertSessionObjectFactory.NewDestSetOptions Error ConvertTypeOptions: " +
                    convertTypeOptions.GetTypeText());
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(
    TConvertTypeOptions& convertTypeOptions) {
    if (IsSingleToSingle(convertTypeOptions)) return NewModel<T1To1ItemMapOptions>();
    if (convertTypeOptions.IsNToOne()) return NewModel<TNTo1ItemMapOptions>();
    // The column models are given the set types themselves (SourceType, DestType), not their item
    // types, so the derived factory must know set names here.
    if (convertTypeOptions.IsNToN())
        return NewModel<TNToNItemMapOptions>(&convertTypeOptions,
                                             NewItemMapSourceColumnOptions(convertTypeOptions.SourceType),
                                             NewItemMapDestColumnOptions(convertTypeOptions.DestType));
    throw Exception("TConvertSessionObjectFactory.NewItemMapOptions Error ConvertTypeOptions: " +
                    convertTypeOptions.GetTypeText());
}

}  // namespace quorlix

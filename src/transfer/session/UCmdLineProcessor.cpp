#include "transfer/session/UCmdLineProcessor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>

#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "app/UStringUtils.h"
#include "db/dialect/UDBHelper.h"
#include "db/factory/UDBKindTable.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UDBObjectFactory.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UDBLogonOption.h"
#include "db/logon/UMongoLogon.h"
#include "db/logon/UMongoLogonOption.h"
#include "platform/dac/UDBKind.h"
#include "platform/dac/UDacLog.h"
#include "platform/rtl/UControlChars.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/URunTotals.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/UStopSignal.h"
#include "platform/rtl/USysUtils.h"
#include "platform/rtl/UUtf8.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/base/USessionSettingError.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestTableOptions.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"
#include "transfer/options/UMongoCollectionsChoiceOptions.h"
#include "transfer/options/USourceItemsOptions.h"
#include "transfer/options/UTableItemMapDestColumnOptions.h"
#include "transfer/run/UFileDownloader.h"
#include "transfer/run/UOutputer.h"
#include "transfer/session/UBatchFileCreator.h"
#include "transfer/session/UConvertSession.h"
#include "transfer/session/UQuorlixSessionObjectFactory.h"
#include "transfer/session/USessionExecutor.h"

namespace quorlix {

// ---- TCmdLineProcessor ----

TCmdLineProcessor::TCmdLineProcessor() = default;

TCmdLineProcessor::~TCmdLineProcessor() {
    if (LogAppender) TLog::RemoveAppenderEverywhere(LogAppender.get());
}

bool TCmdLineProcessor::Process(const std::vector<std::string>& programParams) {
    if (programParams.empty()) return false;
    Params.Clear();
    for (const auto& p : programParams) Params.Add(p);
    LogFile = Trim(Params.Values("logfile"));
    // A log the run could not write to at once would leave it without its record, or hold it in
    // open: it is reported where the user sees it, and nothing runs.
    if (const std::string fault = FindLogFileFault(LogFile); !fault.empty()) {
        std::fprintf(stderr, "%s\n", EscapeControlChars(fault).c_str());
        return false;
    }
    LogAppender = std::make_unique<TFileLogAppender>(LogFile);
    LogAppender->SetInfoLevel();
    Logger = &TLog::GetLogger("cmdline");
    Logger->AddAppender(LogAppender.get());
    // What a client library reports itself (the MongoDB client's warnings) goes into the run's log
    // too, for the run's reader; the program's own log keeps it as before.
    struct TDriverLogToRun {
        TDacLevelLogSink Previous;
        explicit TDriverLogToRun(TLogger* run) : Previous(SetDacLevelLogSink(nullptr)) {
            SetDacLevelLogSink([previous = Previous, run](TDacLogLevel level, const std::string& m) {
                if (previous) previous(level, m);
                if (level == TDacLogLevel::Warning || level == TDacLogLevel::Error)
                    run->Log(level == TDacLogLevel::Error ? llError : llWarn, m);
            });
        }
        ~TDriverLogToRun() { SetDacLevelLogSink(Previous); }
    } driverLog(Logger);
    // A run without a window stops at a row boundary on SIGINT or SIGTERM, as on the Stop button.
    InstallStopSignalHandlers();
    try {
        return Run();
    } catch (const std::exception& e) {
        // One command-line run is the unit that fails as a whole; its reason goes to the run log.
        Logger->Error(e.what());
        return false;
    }
}

int TCmdLineProcessor::Execute(const std::vector<std::string>& programParams) {
    for (const std::string& p : programParams)
        if (p == "--help" || p == "-h") {
            std::fputs(Usage().c_str(), stdout);
            return kExitSuccess;
        }
    if (const std::string fault = FindParamFault(programParams); !fault.empty()) {
        std::fprintf(stderr, "%s\n", EscapeControlChars(fault).c_str());
        return kExitUsage;
    }
    return Process(programParams) ? kExitSuccess : kExitFailed;
}

std::string TCmdLineProcessor::Usage() const {
    return "Parameters: logfile=FILE\n"
           "Exit status: 0 when the run succeeded, 1 when it failed, 2 when the command line cannot be "
           "used.\n";
}

std::string TCmdLineProcessor::FindParamFault(const std::vector<std::string>& programParams) const {
    const std::vector<std::string> known = KnownParamNames();
    auto isKnown = [&](const std::string& name) {
        return std::any_of(known.begin(), known.end(),
                           [&](const std::string& k) { return SameText(k, name); });
    };
    std::vector<std::string> seen;
    for (const std::string& p : programParams) {
        // Values are never quoted back: a parameter may hold a password.
        const size_t eq = p.find('=');
        if (eq == std::string::npos)
            return "\"" + p +
                   "\" is not a parameter: parameters are written name=value (a session file as "
                   "session=FILE).\n\n" +
                   Usage();
        const std::string name = Trim(std::string_view(p).substr(0, eq));
        if (!isKnown(name)) {
            std::string list;
            for (const std::string& k : known) list += (list.empty() ? "" : ", ") + k;
            return "Unknown parameter \"" + name + "\": the parameters are " + list +
                   ". Nothing was run (quorlix --help shows how to call the program).";
        }
        if (std::any_of(seen.begin(), seen.end(), [&](const std::string& n) { return SameText(n, name); }))
            return "The parameter \"" + name +
                   "\" is given twice: give each parameter once. Nothing was run.";
        seen.push_back(name);
    }
    return std::string();
}

std::string FindLogFileFault(const std::string& logFile) {
    if (logFile.empty()) return std::string();
    const TFileKind kind = GetFileKind(logFile);
    if (kind == TFileKind::fkFolder)
        return "The log file " + logFile +
               " is a folder: give the name of a file (logfile=FILE). Nothing was run.";
    if (kind == TFileKind::fkFifo || kind == TFileKind::fkSocket)
        return "The log file " + logFile + " is " + FileKindText(kind) +
               ", not a regular file: the run would wait for a reader of it. Give a regular file "
               "(logfile=FILE). Nothing was run.";
    // Never waits in open (a FIFO made meanwhile fails at once); a regular file ignores the flag.
    TFileDescriptor fd(::open(logFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666));
    if (fd.Get() < 0)
        return "Cannot open log file \"" + logFile + "\": " + std::strerror(errno) + ". Nothing was run.";
    return std::string();
}

// ---- TQuorlixCmdLineProcessor ----

std::vector<std::string> TQuorlixCmdLineProcessor::KnownParamNames() const {
    std::vector<std::string> names{"session", "logfile"};
    for (std::string& name : LogonParamNames()) names.push_back(std::move(name));
    return names;
}

std::string TQuorlixCmdLineProcessor::Usage() const {
    return "Usage: quorlix session=FILE logfile=FILE [logon parameters]\n"
           "       quorlix              opens the main window (it needs a display)\n"
           "       quorlix --help | -h  shows this text\n"
           "\n"
           "Runs a saved session (.uld, .ulq, .uls, .ula) without a window:\n"
           "  session=FILE  the session file to run\n"
           "  logfile=FILE  the run's log (without it no log is written)\n"
           "Logon parameters (mongo_server=..., postgres_server=..., ...) log on in place of the\n"
           "session file's [SourceDB] and [TargetDB] sections; docs/session-file.md lists them\n"
           "(\"Logons from the command line\"), and a name that is none of them is refused with the\n"
           "list of the known ones.\n"
           "\n"
           "Exit status:\n"
           "  0  every item of the session ended as \"Success\"\n"
           "  1  the run failed or could not start (the log, or standard error, says why)\n"
           "  2  the command line cannot be used (a word that is no name=value, an unknown or a\n"
           "     repeated parameter; nothing runs)\n";
}

bool TQuorlixCmdLineProcessor::Run() {
    SessionFile = Trim(Params.Values("session"));
    // The parameters may hold passwords: only the session file is logged.
    Logger->Info("Command line run, session: " + SessionFile);
    if (!SessionFile.empty()) {
        // What the file is, before anything reads it: a FIFO or a device would hold or flood the run.
        if (GetFileKind(SessionFile) == TFileKind::fkMissing) {
            Logger->Error("session file: " + SessionFile + " not exists.");
            return false;
        }
        if (const std::string fault = FindSessionPathFault(SessionFile); !fault.empty()) {
            Logger->Error(fault);
            return false;
        }
        if (SessionObjectFactory && SessionObjectFactory->IsSessionFileExt(SessionFile) &&
            (!CheckSessionFile() || !CheckDestSchema()))
            return false;
    }
    if (!Logon()) return false;
    if (SessionFile.empty()) {
        Logger->Error("No session file given (parameter session=...): nothing was run.");
        return false;
    }
    // The MongoDB client ends its sessions when it disconnects, and what it reports then (a server
    // without endSessions) belongs in this run's log: the source connection ends with the run.
    const TScopeExit logoff([this] {
        try {
            if (MongoObjectFactory) MongoObjectFactory->GetMongoLogon().Logoff();
        } catch (const std::exception& e) {
            Logger->Error(e.what());
        }
    });
    return RunSession();
}

bool TQuorlixCmdLineProcessor::HasLogonParams() const {
    for (size_t i = 0; i < Params.Count(); ++i)
        if (IsLogonParam(Params.Names(i))) return true;
    return false;
}

bool TQuorlixCmdLineProcessor::IsLogonParam(const std::string& name) {
    const std::string n = Trim(name);
    return !n.empty() && !SameText(n, "session") && !SameText(n, "logfile");
}

void TQuorlixCmdLineProcessor::CheckLogonParams() {
    std::vector<std::string> read;
    std::string kinds;
    auto note = [&](TDBLogonOption& option, const std::string& role) {
        for (std::string& name : option.LoadFromParamsNoting(Params)) read.push_back(std::move(name));
        kinds += (kinds.empty() ? "" : " and ") + role + " " + option.GetDBType();
    };
    if (MongoObjectFactory) note(MongoObjectFactory->GetMongoLogon().GetLogonOption(), "the source");
    if (DBObjectFactory) {
        const std::string dbType = SessionFile.empty() || !FileExists(SessionFile)
                                       ? std::string()
                                       : ReadIniString(SessionFile, "TargetDB", "DBType", "");
        if (TDBObjectFactory* factory = DBObjectFactory->FindFactory(dbType))
            if (TDBLogon* logon = factory->GetDBLogon(); logon && logon->GetLogonOption())
                note(*logon->GetLogonOption(), "the target");
    }
    for (size_t i = 0; i < Params.Count(); ++i) {
        const std::string name = Trim(Params.Names(i));
        if (!IsLogonParam(name)) continue;
        if (std::none_of(read.begin(), read.end(), [&](const std::string& r) { return SameText(r, name); }))
            throw Exception("The parameter \"" + name + "\" is not read by this run's logons (" +
                            (kinds.empty() ? std::string("none") : kinds) +
                            "): it would be left out. Give the parameters of these logons only. Nothing "
                            "was run.");
    }
}

namespace {

constexpr const char* kSessionKinds[] = {"MongoCollectionToTable", "MongoQueryToTable",
                                         "MongoCollectionSetToTable", "MongoCollectionSetToTableSet"};

// Where the bytes show that a file is no text: a NUL or another control character that no text
// file holds; npos for text. UTF-16 (known by its byte-order mark) is text.
size_t BinaryByteAt(const std::string& bytes) {
    if (bytes.size() >= 2 && (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0))
        return std::string::npos;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v' && c != 0x1A) return i;
    }
    return std::string::npos;
}

std::string KindList() {
    std::string list;
    for (const char* k : kSessionKinds) list += (list.empty() ? "" : ", ") + std::string(k);
    return list;
}

// Where a line stands, for messages: 'key "Query" of section "Convert"', 'the header of section
// "TargetDB"', or nothing for a comment or another line. Names with bytes that are no UTF-8 are
// shown with U+FFFD in their place.
std::string LinePlace(const TIniLine& line) {
    if (line.IsSection) return " (the header of section \"" + SanitizeUtf8(line.Section) + "\")";
    if (!line.Key.empty())
        return " (key \"" + SanitizeUtf8(line.Key) + "\" of section \"" + SanitizeUtf8(line.Section) + "\")";
    return std::string();
}

// The values are taken as they stand and go to MongoDB and the target as UTF-8: a byte of another
// code page would be refused there with a message that names neither the file nor the key.
std::string FindNonUtf8Line(const std::vector<TIniLine>& lines, const std::string& sessionFile) {
    for (const TIniLine& line : lines) {
        const std::string_view text(line.Text);
        for (size_t pos = 0; pos < text.size();) {
            const size_t at = pos;
            // A byte that starts no valid sequence reads as U+FFFD and moves one byte on.
            if (NextUtf8Char(text, pos) != kReplacementChar || pos - at != 1) continue;
            return "The session file " + sessionFile + " is not UTF-8: line " + IntToStr(line.Number) +
                   LinePlace(line) + " holds the byte 0x" + ByteToHex(static_cast<uint8_t>(text[at])) +
                   ", which UTF-8 text does not hold there. Save the file as UTF-8 (or as UTF-16 with a "
                   "byte-order mark).";
        }
    }
    return std::string();
}

// The reads take the first of two sections or keys of one name (letter case ignored) and ignore
// the other, which the user meant to hold.
std::string FindRepeatedName(const std::vector<TIniLine>& lines, const std::string& sessionFile) {
    std::map<std::string, int> sections;  // upper-cased name -> line of its header
    std::map<std::string, int> keys;      // upper-cased section + "]" + key -> line
    for (const TIniLine& line : lines) {
        if (line.IsSection) {
            const auto [at, added] = sections.emplace(UpperCase(line.Section), line.Number);
            if (!added)
                return "The section [" + line.Section + "] is given twice in the session file " +
                       sessionFile + ", on lines " + IntToStr(at->second) + " and " + IntToStr(line.Number) +
                       ": only the first would be read. Keep one of them, with all its keys.";
            continue;
        }
        if (line.Key.empty()) continue;
        const auto [at, added] =
            keys.emplace(UpperCase(line.Section) + "]" + UpperCase(line.Key), line.Number);
        if (!added)
            return "The key \"" + line.Key + "\" is given twice in section [" + line.Section +
                   "] of the session file " + sessionFile + ", on lines " + IntToStr(at->second) + " and " +
                   IntToStr(line.Number) + ": only the first would be read. Keep one of them.";
    }
    return std::string();
}

bool SessionHasSection(const std::string& sessionFile, const char* section) {
    if (sessionFile.empty() || !FileExists(sessionFile)) return false;
    TIniFile ini(sessionFile);
    return ini.SectionExists(section);
}

}  // namespace

std::string FindSessionPathFault(const std::string& sessionFile) {
    const TFileKind kind = GetFileKind(sessionFile);
    if (kind == TFileKind::fkFolder)
        return "The session file " + sessionFile +
               " is a folder: give the path of a session file (.uld, .ulq, .uls or .ula).";
    if (kind != TFileKind::fkRegular && kind != TFileKind::fkMissing)
        return "The session file " + sessionFile + " is not a regular file (it is " + FileKindText(kind) +
               "): give the path of a session file.";
    if (const int64_t size = FileSize(sessionFile); size > kMaxSessionFileBytes)
        return "The session file " + sessionFile + " holds " + IntToStr(size) +
               " bytes, more than any session file can (at most " + IntToStr(kMaxSessionFileBytes / 1048576) +
               " MB): give the path of a session file.";
    return std::string();
}

std::string FindSessionFileFault(const std::string& sessionFile) {
    if (std::string fault = FindSessionPathFault(sessionFile); !fault.empty()) return fault;
    const std::string bytes = ReadFileBytes(sessionFile);
    if (const size_t at = BinaryByteAt(bytes); at != std::string::npos)
        return "The session file " + sessionFile + " is not a text file (byte " +
               IntToStr(static_cast<int64_t>(at)) +
               " is a control character): a session file is an INI text with a [Convert] section.";
    TIniFile ini(sessionFile);
    const std::vector<TIniLine> lines = ini.ReadLines();
    if (std::string fault = FindNonUtf8Line(lines, sessionFile); !fault.empty()) return fault;
    if (std::string fault = FindRepeatedName(lines, sessionFile); !fault.empty()) return fault;
    if (!ini.SectionExists("Convert"))
        return "The session file " + sessionFile +
               " has no [Convert] section, so it names no transfer to run (keys ConvertType, SourceType, "
               "DestType, ...).";
    // The keys as the session's type options read them.
    using TType = TConvertTypeOptions;
    const auto typeKeys = TType::SessionKeys();
    const char* kindKey = SessionKeyOf(typeKeys, &TType::ConvertType).Name;
    const std::string kind = Trim(ini.ReadString("Convert", kindKey, ""));
    if (std::find(std::begin(kSessionKinds), std::end(kSessionKinds), kind) == std::end(kSessionKinds))
        return SessionSettingText((kind.empty() ? std::string("No kind of transfer is named")
                                                : "\"" + kind + "\" is not a kind of transfer") +
                                      "; the kinds are " + KindList(),
                                  kindKey, sessionFile);
    // The two halves of the kind, written with it: an empty or another word would pick other option
    // models than the kind's, or none.
    const std::pair<const char*, std::string> halves[] = {
        {SessionKeyOf(typeKeys, &TType::SourceType).Name, TextBefore(kind, "To")},
        {SessionKeyOf(typeKeys, &TType::DestType).Name, TextAfter(kind, "To")}};
    for (const auto& [key, half] : halves) {
        if (!ini.ValueExists("Convert", key)) continue;  // taken from ConvertType
        const std::string text = Trim(ini.ReadString("Convert", key, ""));
        if (text != half)
            return SessionSettingText(
                (text.empty() ? "No " + std::string(key) + " is named"
                              : "\"" + text + "\" is not the " + key + " of a " + kind + " session") +
                    ", which is " + half,
                key, sessionFile);
    }
    // The source logon is MongoDB's whatever the section says; another kind named is a file meant for
    // something else.
    if (ini.ValueExists("SourceDB", "DBType")) {
        const std::string type = Trim(ini.ReadString("SourceDB", "DBType", ""));
        if (FindDBKind(type) != TDBKind::dkMongoDB)
            return "The source logon of a session is MongoDB, but " +
                   (type.empty() ? std::string("no kind") : "\"" + type + "\"") +
                   " is named (key \"DBType\" of section \"SourceDB\" in the file " + sessionFile +
                   "): write DBType=" + DBKindTypeName(TDBKind::dkMongoDB) + ".";
    }
    // Every kind reads its source from the MongoDB server, which has no store to name: "Url" (a
    // downloaded source) belongs to file kinds, and any other word names nothing this run could
    // read from.
    const char* storeKey = SessionKeyOf(typeKeys, &TType::SourceStoreType).Name;
    const std::string store = Trim(ini.ReadString("Convert", storeKey, ""));
    if (SameText(store, "Url"))
        return SessionSettingText("The source of a " + kind +
                                      " session is read from the MongoDB server, not downloaded from a URL "
                                      "(\"" +
                                      store + "\" is a store of file sources); leave the key empty",
                                  storeKey, sessionFile);
    if (!store.empty())
        return SessionSettingText("\"" + store + "\" is no store of a " + kind +
                                      " session, whose source is read from the MongoDB server; leave the key "
                                      "empty",
                                  storeKey, sessionFile);
    return std::string();
}

bool TQuorlixCmdLineProcessor::CheckSessionFile() {
    const std::string fault = FindSessionFileFault(SessionFile);
    if (fault.empty()) return true;
    Logger->Error(fault);
    return false;
}

bool TQuorlixCmdLineProcessor::CheckDestSchema() {
    TIniFile ini(SessionFile);
    // The key, or its older name when it is empty, as the schema options read it.
    const TSessionKeyText schema = ReadSessionKeyText(
        SessionKeyOf(TDestSchemaOptions::SessionKeys(), &TDestSchemaOptions::DestSchema), ini, "Convert");
    if (schema.Text.empty()) return true;
    const std::string dbType = Trim(ini.ReadString("TargetDB", "DBType", ""));
    const std::unique_ptr<TDBHelper> helper = TDBObjectFactory::CreateDBHelper(dbType);
    if (!helper || helper->AcceptsSchemaName(schema.Text)) return true;
    Logger->Error(SessionSettingText("The target database type " + dbType +
                                         " has no schemas, so the schema \"" + schema.Text +
                                         "\" names none of its tables: leave the key empty",
                                     schema.Key, SessionFile));
    return false;
}

bool TQuorlixCmdLineProcessor::CheckSessionKeys() {
    TIniFile ini(SessionFile);
    const std::string section = "Convert";
    // Each key as its model reads it: the key, else its older names.
    const auto given = [&](const auto& key) { return !ReadSessionKeyText(key, ini, section).Text.empty(); };
    const auto fail = [&](const char* key, const std::string& what) {
        Logger->Error(SessionSettingText(what, key, SessionFile));
        return false;
    };
    const std::string kind = Trim(
        ReadSessionKeyText(
            SessionKeyOf(TConvertTypeOptions::SessionKeys(), &TConvertTypeOptions::ConvertType), ini, section)
            .Text);
    const auto& collection = SessionKeyOf(TMongoCollectionSourceOptions::SessionKeys(),
                                          &TMongoCollectionSourceOptions::SourceCollection);
    if (kind == "MongoCollectionToTable" && !given(collection))
        return fail(collection.Name, "No source collection is named");
    const auto& query =
        SessionKeyOf(TMongoQuerySourceOptions::SessionKeys(), &TMongoQuerySourceOptions::Query);
    if (kind == "MongoQueryToTable" && !given(query)) return fail(query.Name, "No MongoDB query is given");
    const auto& table = SessionKeyOf(TDestTableOptions::SessionKeys(), &TDestTableOptions::DestTable);
    if (kind != "MongoCollectionSetToTableSet" && !given(table))
        return fail(table.Name, "No target table is named");
    // A set of no items would run nothing and pass for a good run.
    const bool allCollections =
        ReadSessionKeyFlag(SessionKeyOf(TMongoCollectionsChoiceOptions::SessionKeys(),
                                        &TMongoCollectionsChoiceOptions::IncludeAllSourceCollections),
                           ini, section);
    // The items are named by any row of the items' keys (the current key, an older one, a table map).
    const auto items = TSourceItemsOptions::SessionKeys();
    if (kind == "MongoCollectionSetToTable" && !allCollections &&
        std::none_of(items.begin(), items.end(), given))
        return fail(items.front().Name, "No source collections are chosen");
    const auto& maps = SessionKeyNamed(TTableItemMapDestColumnOptions::SessionKeys(),
                                       TTableItemMapDestColumnOptions::kTableMapsKey);
    if (kind == "MongoCollectionSetToTableSet" && !allCollections && !given(maps))
        return fail(maps.Name, "No source collection is mapped to a target table");
    return true;
}

namespace {
// The kinds of target database the factory knows, for a message: "SQLite, PostgreSQL, ...".
std::string KnownDBTypesText(const TMultipleProxyDBObjectFactory& factory) {
    std::string words;
    for (const std::string& t : factory.GetDBTypes()) words += (words.empty() ? "" : ", ") + t;
    return words;
}
}  // namespace

void TQuorlixCmdLineProcessor::RefuseSessionWithoutTargetKind() {
    if (!DBObjectFactory || !FileExists(SessionFile) || !SessionTargetDBType(SessionFile).empty()) return;
    const std::string words = KnownDBTypesText(*DBObjectFactory);
    throw Exception(
        "The session file " + SessionFile +
        " names no kind of target database: it has no [TargetDB] section with a DBType (a session "
        "saved without a batch file has none). Add the section, for example the lines "
        "\"[TargetDB]\" and \"DBType=PostgreSQL\" (the kinds: " +
        words +
        "), with the target's logon, or save the session again in the window with \"Save & Make "
        "Batch File\". Nothing was run.");
}

bool TQuorlixCmdLineProcessor::Logon() {
    if (!MongoObjectFactory && !DBObjectFactory) return true;
    const bool fromParams = HasLogonParams();
    // The target's kind comes from the session file also when its logon comes from the
    // parameters: a session without it is told so before the parameters are judged by it.
    if (fromParams) RefuseSessionWithoutTargetKind();
    // Every logon parameter given is one that a logon of this run reads, and each is checked,
    // before either logon connects.
    if (fromParams) CheckLogonParams();
    bool result = true;
    if (MongoObjectFactory) {
        TMongoLogon& logon = MongoObjectFactory->GetMongoLogon();
        if (fromParams) {
            result = logon.LogonFromParams(Params);
        } else if (SessionHasSection(SessionFile, "SourceDB")) {
            result = logon.LogonFromIni(SessionFile, "SourceDB");
        } else {
            Logger->Error("Can not logon Source DB, no cmd params, no ini values.");
            return false;
        }
        if (!result) {
            Logger->Error("Can not logon Source DB.");
            return false;
        }
    }
    if (DBObjectFactory) {
        if (!fromParams) RefuseSessionWithoutTargetKind();
        const std::string dbType = SessionFile.empty() || !FileExists(SessionFile)
                                       ? std::string()
                                       : ReadIniString(SessionFile, "TargetDB", "DBType", "");
        if (!DBObjectFactory->FindFactory(dbType)) {
            const std::string words = KnownDBTypesText(*DBObjectFactory);
            throw Exception("Can not logon Target DB: the database type \"" + dbType +
                            "\" (key \"DBType\" of section \"TargetDB\" in the session file " + SessionFile +
                            ") is not a known database type; the known types are " + words +
                            " (\"MySQL\" also for MariaDB, \"InterBase\" also for Firebird).");
        }
        DBObjectFactory->SetDBType(dbType);
        if (DBConvertObjectFactory) DBConvertObjectFactory->SetConnection(DBObjectFactory->GetConnection());
        TDBLogon* logon = DBObjectFactory->GetDBLogon();
        if (fromParams) {
            result = logon->LogonFromParams(Params);
        } else if (SessionHasSection(SessionFile, "TargetDB")) {
            result = logon->LogonFromIni(SessionFile, "TargetDB");
        } else {
            Logger->Error("Can not logon Target DB, no cmd params, no ini values.");
            return false;
        }
        if (!result) Logger->Error("Can not logon Target DB.");
    }
    return result;
}

bool TQuorlixCmdLineProcessor::RunSession() {
    // Every URL source of this run is fetched afresh.
    TDownloadCache::Clear();
    if (!FileExists(SessionFile)) {
        Logger->Error("session file: " + SessionFile + " not exists.");
        return false;
    }
    Logger->Info(SessionFile);
    if (!SessionObjectFactory || !SessionObjectFactory->IsSessionFileExt(SessionFile)) {
        Logger->Error("invalid session file: " + SessionFile);
        return false;
    }
    if (!CheckSessionKeys()) return false;
    TConvertSessionCmdHandler handler(SessionObjectFactory);
    return handler.Run(SessionFile, LogFile, Logger);
}

// ---- TConvertSessionCmdHandler ----

namespace {

// True when the run completed and every item ended as "Success"; else false, with the reason on
// logger (when given).
bool JudgeRun(const std::string& sessionFile, TSessionExecutor& executor, bool completed, TLogger* logger) {
    auto* convertExecutor = dynamic_cast<TConvertSessionExecutor*>(&executor);
    if (!convertExecutor) return completed;
    if (convertExecutor->AllItemsSucceeded()) return true;
    if (logger) {
        std::string reason;
        if (!completed)
            reason = "the run did not complete";
        else if (convertExecutor->StartedItems < convertExecutor->ItemCount)
            reason = IntToStr(convertExecutor->ItemCount - convertExecutor->StartedItems) + " of " +
                     IntToStr(convertExecutor->ItemCount) + " items did not run";
        else
            reason = IntToStr(static_cast<int64_t>(convertExecutor->FailedItems.Count())) + " of " +
                     IntToStr(convertExecutor->ItemCount) + " items did not end as \"Success\"";
        std::string names;
        for (const std::string& name : convertExecutor->FailedItems)
            names += (names.empty() ? "" : ", ") + name;
        logger->Error("Session " + sessionFile + " failed: " + reason +
                      (names.empty() ? "." : ": " + names + "."));
    }
    return false;
}

}  // namespace

bool TConvertSessionCmdHandler::Run(const std::string& sessionFile, const std::string& logFile,
                                    TLogger* logger) {
    if (!SessionObjectFactory) throw Exception("TConvertSessionCmdHandler: no session object factory");
    std::unique_ptr<TTaskSession> session = SessionObjectFactory->OpenSession(sessionFile);
    if (!dynamic_cast<TConvertSession*>(session.get()))
        throw Exception("TConvertSessionCmdHandler: " + sessionFile + " is not a transfer session");
    std::unique_ptr<TOutputer> outputer = SessionObjectFactory->NewOutputer(sessionFile, logFile);
    std::unique_ptr<TSessionExecutor> executor = SessionObjectFactory->NewSessionExecutor(sessionFile);
    // Writers that read the current convert type see this session's while it runs, and the one of
    // before (none) once it has ended.
    auto* convertSession = static_cast<TConvertSession*>(session.get());
    // Refused before any item starts (a .ula would make its tables first).
    convertSession->RowsSelectOptions().CheckRange(sessionFile);
    const TRestoreOnExit currentType(gCurrentConvertTypeOptions, &convertSession->ConvertTypeOptions());
    executor->SetSession(session.get());
    executor->SetOutputer(outputer.get());
    executor->SetCmdLineMode(true);
    const bool completed = executor->Execute();
    const bool succeeded = JudgeRun(sessionFile, *executor, completed, logger);
    // The log holds no totals: they go where the user still sees them, after what the logger said.
    if (!outputer->WriteFailure.empty())
        WriteRunTotals(STDERR_FILENO,
                       (outputer->WriteFailure + ". The run stopped there; its totals").c_str());
    return succeeded;
}

}  // namespace quorlix

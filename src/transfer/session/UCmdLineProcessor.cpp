#include "transfer/session/UCmdLineProcessor.h"

#include <unistd.h>

#include <algorithm>
#include <iterator>

#include "app/UAppConfig.h"
#include "app/ULog.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UMongoLogon.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UIniFile.h"
#include "platform/rtl/URunTotals.h"
#include "platform/rtl/UStopSignal.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/base/UDBConvertObjectFactory.h"
#include "transfer/base/USessionSettingError.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/run/UFileDownloader.h"
#include "transfer/run/UOutputer.h"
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
    LogAppender = std::make_unique<TFileLogAppender>(LogFile);
    LogAppender->SetInfoLevel();
    Logger = &TLog::GetLogger("cmdline");
    Logger->AddAppender(LogAppender.get());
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

// ---- TQuorlixCmdLineProcessor ----

bool TQuorlixCmdLineProcessor::Run() {
    SessionFile = Trim(Params.Values("session"));
    // The parameters may hold passwords: only the session file is logged.
    Logger->Info("Command line run, session: " + SessionFile);
    if (!SessionFile.empty() && !FileExists(SessionFile)) {
        Logger->Error("session file: " + SessionFile + " not exists.");
        return false;
    }
    if (!SessionFile.empty() && SessionObjectFactory && SessionObjectFactory->IsSessionFileExt(SessionFile) &&
        !CheckSessionFile())
        return false;
    if (!Logon()) return false;
    if (SessionFile.empty()) {
        Logger->Error("No session file given (parameter session=...): nothing was run.");
        return false;
    }
    return RunSession();
}

bool TQuorlixCmdLineProcessor::HasLogonParams() const {
    for (size_t i = 0; i < Params.Count(); ++i) {
        const std::string name = LowerCase(Params.Names(i));
        if (name.find("database") != std::string::npos || name.find("server") != std::string::npos)
            return true;
    }
    return false;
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

bool SessionHasSection(const std::string& sessionFile, const char* section) {
    if (sessionFile.empty() || !FileExists(sessionFile)) return false;
    TIniFile ini(sessionFile);
    return ini.SectionExists(section);
}

}  // namespace

std::string FindSessionFileFault(const std::string& sessionFile) {
    const std::string bytes = ReadFileBytes(sessionFile);
    if (const size_t at = BinaryByteAt(bytes); at != std::string::npos)
        return "The session file " + sessionFile + " is not a text file (byte " +
               IntToStr(static_cast<int64_t>(at)) +
               " is a control character): a session file is an INI text with a [Convert] section.";
    TIniFile ini(sessionFile);
    if (!ini.SectionExists("Convert"))
        return "The session file " + sessionFile +
               " has no [Convert] section, so it names no transfer to run (keys ConvertType, SourceType, "
               "DestType, ...).";
    const std::string kind = Trim(ini.ReadString("Convert", "ConvertType", ""));
    if (std::find(std::begin(kSessionKinds), std::end(kSessionKinds), kind) == std::end(kSessionKinds))
        return SessionSettingText((kind.empty() ? std::string("No kind of transfer is named")
                                                : "\"" + kind + "\" is not a kind of transfer") +
                                      "; the kinds are " + KindList(),
                                  "ConvertType", sessionFile);
    // Every kind reads its source from the MongoDB server; a downloaded source belongs to file kinds.
    const std::string store = Trim(ini.ReadString("Convert", "SourceStoreType", ""));
    if (store == "Url")
        return SessionSettingText("The source of a " + kind +
                                      " session is read from the MongoDB server, not downloaded from a URL "
                                      "(\"Url\" is a store of file sources); leave the key empty",
                                  "SourceStoreType", sessionFile);
    return std::string();
}

bool TQuorlixCmdLineProcessor::CheckSessionFile() {
    const std::string fault = FindSessionFileFault(SessionFile);
    if (fault.empty()) return true;
    Logger->Error(fault);
    return false;
}

bool TQuorlixCmdLineProcessor::CheckSessionKeys() {
    TIniFile ini(SessionFile);
    const std::string kind = Trim(ini.ReadString("Convert", "ConvertType", ""));
    auto empty = [&](const char* key, const char* legacy) {
        std::string value = Trim(ini.ReadString("Convert", key, ""));
        if (value.empty() && legacy) value = Trim(ini.ReadString("Convert", legacy, ""));
        return value.empty();
    };
    auto fail = [&](const char* key, const std::string& what) {
        Logger->Error(SessionSettingText(what, key, SessionFile));
        return false;
    };
    if (kind == "MongoCollectionToTable" && empty("SourceCollection", nullptr))
        return fail("SourceCollection", "No source collection is named");
    if (kind == "MongoQueryToTable" && empty("Query", nullptr))
        return fail("Query", "No MongoDB query is given");
    if (kind != "MongoCollectionSetToTableSet" && empty("DestTable", "Table"))
        return fail("DestTable", "No target table is named");
    // A set of no items would run nothing and pass for a good run.
    const bool allCollections = ini.ReadBool("Convert", "IncludeAllSourceCollections", false);
    if (kind == "MongoCollectionSetToTable" && !allCollections && empty("SelectedItems", "Collections") &&
        empty("Tables", "TableMaps"))
        return fail("SelectedItems", "No source collections are chosen");
    if (kind == "MongoCollectionSetToTableSet" && !allCollections && empty("TableMaps", nullptr))
        return fail("TableMaps", "No source collection is mapped to a target table");
    return true;
}

bool TQuorlixCmdLineProcessor::Logon() {
    if (!MongoObjectFactory && !DBObjectFactory) return true;
    const bool fromParams = HasLogonParams();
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
        const std::string dbType = SessionFile.empty() || !FileExists(SessionFile)
                                       ? std::string()
                                       : ReadIniString(SessionFile, "TargetDB", "DBType", "");
        if (!DBObjectFactory->FindFactory(dbType)) {
            std::string words;
            for (const std::string& t : DBObjectFactory->GetDBTypes())
                words += (words.empty() ? "" : ", ") + t;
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
    // Writers that read the current convert type see this session's while it runs, and nothing
    // after the session is freed.
    auto* convertSession = static_cast<TConvertSession*>(session.get());
    struct TCurrentTypeScope {
        explicit TCurrentTypeScope(TConvertTypeOptions* options) { gCurrentConvertTypeOptions = options; }
        ~TCurrentTypeScope() { gCurrentConvertTypeOptions = nullptr; }
    } currentType(&convertSession->ConvertTypeOptions());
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

#include "db/logon/UMongoCommand.h"

#include <nlohmann/json.hpp>

#include "db/logon/UMongoConnectionString.h"
#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniMetaData.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

namespace {

using TJson = nlohmann::ordered_json;

std::string ValueText(const TJson& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

std::unique_ptr<TMongoOperation> ParseMongoOperation(const std::string& command) {
    std::string text = ReplaceAll(Trim(command), "$", "_dollar_");
    TJson obj;
    try {
        obj = TJson::parse(text);
    } catch (const TJson::exception& e) {
        // The parser's line and column are told of the command as it was written, not of the text
        // whose "$" were replaced (each one longer) and whose ends were trimmed.
        try {
            obj = TJson::parse(command);
        } catch (const TJson::exception& written) {
            throw Exception(written.what());
        }
        throw Exception(e.what());
    }
    if (!obj.is_object()) throw Exception("The MongoDB command is not a JSON object");
    auto op = std::make_unique<TMongoOperation>();
    if (obj.contains("find")) {
        op->Operation = "find";
        op->Collection = ValueText(obj["find"]);
        if (obj.contains("filter")) op->Filter = obj["filter"].dump();
    }
    for (const char* key : {"count", "insert", "update", "delete"}) {
        if (!obj.contains(key)) continue;
        op->Operation = key;
        op->Collection = ValueText(obj[key]);
    }
    return op;
}

std::string RunMongoCommand(const TUniConnection& connection, const std::string& command) {
    return RunMongoCommandText(BuildMongoConnectionString(connection), connection.Database, command);
}

std::string MongoFindCountCommand(const std::string& command) {
    try {
        const TJson find = TJson::parse(Trim(command));
        if (!find.is_object() || !find.contains("find") || !find["find"].is_string()) return std::string();
        TJson count = TJson::object();
        count["count"] = find["find"];
        if (find.contains("filter")) count["query"] = find["filter"];
        for (const char* key : {"skip", "limit", "hint", "collation"})
            if (find.contains(key)) count[key] = find[key];
        return count.dump();
    } catch (const std::exception&) {
        return std::string();
    }
}

int64_t GetMongoFindCount(TUniConnection& connection, const std::string& command) {
    const std::string count = MongoFindCountCommand(command);
    if (count.empty()) return -1;
    try {
        // On the connection itself: no client of its own to connect (and to end its sessions), and
        // its wait for the server is one a stop ends, like every read of the connection.
        TUniQuery query(&connection);
        query.ParamCheck = false;  // ":" belongs to the JSON
        // Made of a user's find: sent only when it reads, as the find itself.
        query.SpecificOptions.SetValue("ReadOnly", "True");
        query.SetSQL(count);
        query.Open();
        int64_t n = -1;
        const TField* ok = query.FindField("ok");
        const TField* found = query.FindField("n");
        if (ok && found && !query.Eof() && ok->AsString() == "1") n = StrToInt64Def(found->AsString(), -1);
        query.Close();
        return n;
    } catch (const EDatabaseError& e) {
        // A wait that a stop (or the socket timeout) ended is the read's end, not an unknown count.
        if (e.TargetUnusable) throw;
        return -1;
    } catch (const std::exception&) {
        // Counting is an estimate for the caller: any other failure means "unknown".
        return -1;
    }
}

namespace {

// The reply's "n" when it is "ok" 1, else -1.
int64_t CountOfReply(const std::string& reply) {
    const TJson r = TJson::parse(reply);
    const auto ok = r.find("ok"), n = r.find("n");
    if (ok == r.end() || n == r.end() || !ok->is_number() || ok->get<double>() != 1 ||
        !n->is_number_integer())
        return -1;
    return n->get<int64_t>();
}

}  // namespace

TMongoFindCount::TMongoFindCount(TUniConnection& connection, const std::string& findCommand) {
    const std::string count = MongoFindCountCommand(findCommand);
    if (count.empty()) {
        FailureText = "no find on a named collection";
        return;
    }
    try {
        Command = StartMongoCommandBeside(connection.ProviderConnection(), count);
    } catch (const std::exception& e) {
        // Not connected, or no MongoDB connection: the count is unknown.
        FailureText = e.what();
    }
}

TMongoFindCount::~TMongoFindCount() = default;

bool TMongoFindCount::Ready() { return Taken || !Command || Command->Ready(); }

bool TMongoFindCount::WaitReady(int milliseconds) {
    return Taken || !Command || Command->WaitReady(milliseconds);
}

int64_t TMongoFindCount::Count() {
    if (Taken || !Command) return Result;
    Taken = true;
    try {
        Result = CountOfReply(Command->Reply());
        if (Result < 0) FailureText = "the server's reply holds no count";
    } catch (const std::exception& e) {
        // The count is an estimate for the caller: a failure leaves it unknown.
        Result = -1;
        FailureText = e.what();
    }
    Command.reset();
    return Result;
}

std::string MongoCommandForFirstRows(const std::string& command, int64_t rows) {
    try {
        TJson obj = TJson::parse(Trim(command));
        if (!obj.is_object() || obj.empty()) return command;
        const std::string name = obj.begin().key();
        if (name == "find") {
            const auto limit = obj.find("limit");
            if (limit != obj.end()) {
                // A limit of its own that is smaller stays; one the server refuses stays for it to say so.
                if (!limit->is_number()) return command;
                const double own = limit->get<double>();
                if (own < 0 || (own > 0 && own <= static_cast<double>(rows))) return command;
                obj.erase(limit);
            }
            obj["limit"] = rows;
        } else if (name == "aggregate") {
            const auto pipeline = obj.find("pipeline");
            if (pipeline == obj.end() || !pipeline->is_array()) return command;
            pipeline->push_back(TJson::object({{"$limit", rows}}));
        } else {
            return command;
        }
        return obj.dump();
    } catch (const TJson::exception&) {
        return command;
    }
}

std::string MongoFindCollection(const std::string& command) {
    try {
        const TJson obj = TJson::parse(Trim(command));
        if (!obj.is_object()) return std::string();
        const auto find = obj.find("find");
        return find != obj.end() && find->is_string() ? find->get<std::string>() : std::string();
    } catch (const TJson::exception&) {
        return std::string();
    }
}

bool MongoCollectionExists(TUniConnection& connection, const std::string& collection) {
    try {
        // The provider compares the names the server lists with the one asked for: a server may
        // ignore listCollections' filter and answer with every collection of the database.
        TUniMetaData tables(&connection);
        tables.MetaDataKind = "Tables";
        tables.Restrictions.SetValue("TABLE_SCHEMA", connection.Database);
        tables.Restrictions.SetValue("TABLE_NAME", collection);
        tables.Open();
        const bool found = !tables.Eof();
        tables.Close();
        return found;
    } catch (const std::exception&) {
        // A server that cannot list its collections is not taken to lack this one.
        return true;
    }
}

std::string MongoJsonString(const std::string& text) { return TJson(text).dump(); }

}  // namespace quorlix

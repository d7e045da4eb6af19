// qx_mongo_load: fills a MongoDB collection for the demo, the end-to-end tests and the benchmark,
// through the program's own MongoDB provider.
//
//   qx_mongo_load --uri mongodb://[user:password@]host:port/[?options] --db DB --collection C
//                 (--jsonl FILE | --generate N) [--keep]
//
// --jsonl: one document per line in (relaxed or canonical) Extended JSON; empty lines are skipped.
// --generate: N documents of the benchmark's shape (10 fields, one embedded document, one array).
// The collection is dropped first unless --keep is given. Exit status 0 on success, 2 on bad
// arguments, 1 on any other failure (the reason on standard error).
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/dac/UUniConnection.h"
#include "platform/dac/UUniQuery.h"
#include "platform/dac/providers/mongodb/UMongoProvider.h"
#include "platform/rtl/USysUtils.h"

using namespace quorlix;

namespace {

struct TArgs {
    std::string Uri, Database, Collection, JsonLines;
    long long Generate = -1;
    bool Keep = false;
};

[[noreturn]] void Usage(const std::string& why) {
    std::cerr
        << "qx_mongo_load: " << why << "\n"
        << "usage: qx_mongo_load --uri URI --db DB --collection C (--jsonl FILE | --generate N) [--keep]\n";
    std::exit(2);
}

TArgs ParseArgs(int argc, char** argv) {
    TArgs a;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--uri")
            a.Uri = value();
        else if (arg == "--db")
            a.Database = value();
        else if (arg == "--collection")
            a.Collection = value();
        else if (arg == "--jsonl")
            a.JsonLines = value();
        else if (arg == "--generate")
            a.Generate = std::stoll(value());
        else if (arg == "--keep")
            a.Keep = true;
        else
            Usage("unknown argument " + arg);
    }
    if (a.Uri.empty() || a.Database.empty() || a.Collection.empty())
        Usage("--uri, --db and --collection are needed");
    if (a.JsonLines.empty() == (a.Generate < 0)) Usage("give either --jsonl or --generate");
    return a;
}

// "mongodb://user:password@hosts/?options" as the provider's connection settings.
std::unique_ptr<TUniConnection> Connect(const TArgs& a) {
    const std::string scheme = "mongodb://";
    if (a.Uri.compare(0, scheme.size(), scheme) != 0) Usage("the URI must start with mongodb://");
    std::string rest = a.Uri.substr(scheme.size()), options, user, password;
    if (size_t q = rest.find('?'); q != std::string::npos) {
        options = rest.substr(q + 1);
        rest.resize(q);
    }
    if (size_t slash = rest.find('/'); slash != std::string::npos) rest.resize(slash);
    if (size_t at = rest.rfind('@'); at != std::string::npos) {
        const std::string credentials = rest.substr(0, at);
        rest = rest.substr(at + 1);
        const size_t colon = credentials.find(':');
        user = credentials.substr(0, colon);
        if (colon != std::string::npos) password = credentials.substr(colon + 1);
    }
    RegisterMongoProvider();
    auto conn = std::make_unique<TUniConnection>();
    conn->ProviderName = "MongoDB";
    conn->Server = rest;
    conn->Database = a.Database;
    conn->Username = user;
    conn->Password = password;
    conn->LoginPrompt = false;
    if (!options.empty()) conn->SpecificOptions.SetValue("MongoDB.ConnectionOptions", options);
    conn->Connect();
    return conn;
}

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

void Run(TUniConnection& conn, const std::string& command) {
    TUniQuery q(&conn);
    q.ParamCheck = false;
    q.SetSQL(command);
    q.Execute();
}

// The benchmark's documents: 10 fields, one embedded document, one array.
std::string GeneratedDocument(long long i) {
    static const char* kCities[] = {"Lisbon", "Porto", "Braga", "Faro", "Evora"};
    static const char* kCategories[] = {"books", "music", "garden", "tools", "toys", "food"};
    const long long day = i % 28 + 1, month = i % 12 + 1;
    char date[64];
    std::snprintf(date, sizeof date, "2024-%02lld-%02lldT%02lld:%02lld:%02lld.000Z", month, day, i % 24,
                  i % 60, (i * 7) % 60);
    return "{\"seq\": " + IntToStr(static_cast<int64_t>(i)) + ", \"code\": \"C" +
           IntToStr(static_cast<int64_t>(1000000 + i)) + "\", \"name\": \"Customer " +
           IntToStr(static_cast<int64_t>(i)) + "\", \"qty\": " + IntToStr(static_cast<int64_t>(i % 97)) +
           ", \"price\": " + IntToStr(static_cast<int64_t>(i % 1000)) + "." +
           IntToStr(static_cast<int64_t>(10 + i % 90)) + ", \"active\": " + (i % 3 ? "true" : "false") +
           ", \"created\": {\"$date\": \"" + date + "\"}, \"category\": \"" + kCategories[i % 6] +
           "\", \"note\": \"order note number " + IntToStr(static_cast<int64_t>(i)) +
           " with some text\", \"address\": {\"city\": \"" + kCities[i % 5] + "\", \"zip\": \"" +
           IntToStr(static_cast<int64_t>(1000 + i % 9000)) + "\"}, \"tags\": [\"t" +
           IntToStr(static_cast<int64_t>(i % 7)) + "\", \"t" + IntToStr(static_cast<int64_t>(i % 11)) +
           "\"]}";
}

}  // namespace

int main(int argc, char** argv) {
    const TArgs args = ParseArgs(argc, argv);
    try {
        std::unique_ptr<TUniConnection> conn = Connect(args);
        if (!args.Keep) {
            try {
                Run(*conn, "{\"drop\": " + JsonString(args.Collection) + "}");
            } catch (const std::exception&) {
                // A collection that does not exist yet has nothing to drop.
            }
        }
        std::vector<std::string> batch;
        long long total = 0;
        auto flush = [&]() {
            if (batch.empty()) return;
            std::string command = "{\"insert\": " + JsonString(args.Collection) + ", \"documents\": [";
            for (size_t i = 0; i < batch.size(); ++i) command += (i ? "," : "") + batch[i];
            command += "]}";
            Run(*conn, command);
            total += static_cast<long long>(batch.size());
            batch.clear();
        };
        constexpr size_t kBatch = 1000;
        if (args.Generate >= 0) {
            for (long long i = 0; i < args.Generate; ++i) {
                batch.push_back(GeneratedDocument(i));
                if (batch.size() == kBatch) flush();
            }
        } else {
            std::ifstream in(args.JsonLines);
            if (!in) throw Exception("cannot read " + args.JsonLines);
            std::string line;
            while (std::getline(in, line)) {
                if (Trim(line).empty()) continue;
                batch.push_back(line);
                if (batch.size() == kBatch) flush();
            }
        }
        flush();
        std::cout << "qx_mongo_load: " << total << " documents in " << args.Database << "." << args.Collection
                  << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "qx_mongo_load: " << e.what() << "\n";
        return 1;
    }
}

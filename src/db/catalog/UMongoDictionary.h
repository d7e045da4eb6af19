#pragma once
// The catalog of the MongoDB source: database names and the collections of the current database.
#include <memory>
#include <string>

namespace quorlix {

class TStringList;
class TUniConnection;

class TMongoDictionary {
public:
    explicit TMongoDictionary(TUniConnection* connection = nullptr) : Connection(connection) {}
    // connection: not owned.
    void SetConnection(TUniConnection* connection) { Connection = connection; }

    // The server's database names, as the connection lists them.
    std::unique_ptr<TStringList> GetDatabaseNames();
    // The connection's database.
    std::string GetCurrentDatabase() const;
    // The collections (and views) of the connection's database, sorted.
    std::unique_ptr<TStringList> GetCollectionNames();

private:
    TUniConnection* Connection;  // not owned
};

}  // namespace quorlix

// The Firebird server of the test harness, reached through libfbclient directly: SYSDBA logs in
// over TCP (Srp) and creates a database in the harness's database folder, rows come back as
// written, and a wrong password is refused.
#include <firebird/Interface.h>
#include <gmock/gmock.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "QxTestEnv.h"

namespace quorlix::test {
namespace {

using namespace Firebird;

// The client's entry points for one test; releases what it holds.
struct TFbClient {
    // Members are initialised in declaration order. Master has to exist before the status,
    // dispatcher and util are taken from it.
    IMaster* Master = fb_get_master_interface();
    IStatus* Status = Master->getStatus();
    // Wraps the status so that any failed call throws FbException.
    ThrowStatusWrapper St{Status};
    IProvider* Provider = Master->getDispatcher();
    IUtil* Util = Master->getUtilInterface();
    // Only the dispatcher and the status are released; the master and util are not freed here.
    ~TFbClient() {
        Provider->release();
        Status->dispose();
    }

    std::string Text(const FbException& e) const {
        char text[1024];
        // Turns the error vector into readable text; output longer than 1024 bytes is cut to fit
        // the buffer.
        Util->formatStatus(text, sizeof text, e.getStatus());
        return text;
    }

    // Creates "<host>/<port>:<file>" as the service's user with the given password.
    IAttachment* CreateDatabase(const std::string& file, const std::string& password) {
        // A fresh DPB is built for each call and disposed on both the success and the failure
        // path.
        IXpbBuilder* dpb = Util->getXpbBuilder(&St, IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&St, isc_dpb_user_name, ServiceVar("FB", "USER").c_str());
        dpb->insertString(&St, isc_dpb_password, password.c_str());
        dpb->insertString(&St, isc_dpb_lc_ctype, "UTF8");
        // lc_ctype sets the connection's character set and set_db_charset sets the new database's
        // default. Both being UTF8 lets "Zürich €" come back unchanged.
        dpb->insertString(&St, isc_dpb_set_db_charset, "UTF8");
        // With HOST "fbhost", PORT "3050" and file "/db/svc1.fdb", the address is
        // "fbhost/3050:/db/svc1.fdb".
        const std::string address = ServiceVar("FB", "HOST") + "/" + ServiceVar("FB", "PORT") + ":" + file;
        try {
            IAttachment* att = Provider->createDatabase(&St, address.c_str(), dpb->getBufferLength(&St),
                                                        dpb->getBuffer(&St));
            dpb->dispose();
            return att;
        } catch (...) {
            dpb->dispose();
            throw;
        }
    }
};

// Drops the database unless the test did; never throws.
struct TDropDatabase {
    TFbClient& Client;
    IAttachment* Att;  // owned until dropped
    // A null Att means the test already dropped the database.
    ~TDropDatabase() {
        if (!Att) return;
        try {
            Att->dropDatabase(&Client.St);
        } catch (const FbException&) {
            // When the drop fails, the attachment is still released. The error is swallowed so the
            // destructor never throws during unwinding.
            Att->release();
        }
    }
};

// The file lies in the harness's database folder under a name from UniqueName.
std::string NewDatabaseFile() { return ServiceVar("FB", "DBDIR") + "/" + UniqueName("svc") + ".fdb"; }

TEST(FirebirdService, SysdbaCreatesDatabaseStoresAndReturnsRows) {
    QX_REQUIRE_SERVICE("FB");
    TFbClient fb;
    const std::string file = NewDatabaseFile();
    try {
        // From here on db owns the attachment. Any exception or ASSERT return that follows drops
        // the database as db goes out of scope.
        TDropDatabase db{fb, fb.CreateDatabase(file, ServiceVar("FB", "PASSWORD"))};
        // The path is checked from the test process, so the folder must be the same one the server
        // writes to.
        EXPECT_TRUE(std::filesystem::exists(file));

        ITransaction* tra = db.Att->startTransaction(&fb.St, 0, nullptr);
        db.Att->execute(&fb.St, tra, 0, "CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, name VARCHAR(40))",
                        SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
        // Commits the table's creation but keeps the transaction open, so the inserts run in the
        // same transaction.
        tra->commitRetaining(&fb.St);
        db.Att->execute(&fb.St, tra, 0, "INSERT INTO t VALUES (1, 'Zürich €')", SQL_DIALECT_V6, nullptr,
                        nullptr, nullptr, nullptr);
        db.Att->execute(&fb.St, tra, 0, "INSERT INTO t VALUES (2, NULL)", SQL_DIALECT_V6, nullptr, nullptr,
                        nullptr, nullptr);
        tra->commitRetaining(&fb.St);

        IResultSet* cursor = db.Att->openCursor(&fb.St, tra, 0, "SELECT id, name FROM t ORDER BY id",
                                                SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr, 0);
        IMessageMetadata* meta = cursor->getMetadata(&fb.St);
        // The reads below depend on these types: column 0 as a 32-bit integer and column 1 as a
        // length-prefixed string.
        ASSERT_EQ(meta->getType(&fb.St, 0), static_cast<unsigned>(SQL_LONG));
        ASSERT_EQ(meta->getType(&fb.St, 1), static_cast<unsigned>(SQL_VARYING));
        // One buffer large enough for a whole row message, reused for every fetch.
        std::vector<unsigned char> buffer(meta->getMessageLength(&fb.St));
        std::vector<std::string> rows;
        while (cursor->fetchNext(&fb.St, buffer.data()) == IStatus::RESULT_OK) {
            std::int32_t id;
            // memcpy reads the value from the byte buffer without assuming its alignment.
            std::memcpy(&id, &buffer[meta->getOffset(&fb.St, 0)], sizeof id);
            std::string name = "<null>";
            std::int16_t isNull;
            // The null indicator is a 16-bit value, and nonzero means NULL.
            std::memcpy(&isNull, &buffer[meta->getNullOffset(&fb.St, 1)], sizeof isNull);
            if (!isNull) {
                std::uint16_t length;
                const unsigned offset = meta->getOffset(&fb.St, 1);
                std::memcpy(&length, &buffer[offset], sizeof length);
                // A VARYING value is a 2-byte length followed by that many bytes, so the text
                // begins at offset + 2.
                name.assign(reinterpret_cast<const char*>(&buffer[offset + 2]), length);
            }
            rows.push_back(std::to_string(id) + "|" + name);
        }
        meta->release();
        cursor->close(&fb.St);
        tra->commit(&fb.St);
        EXPECT_THAT(rows, ::testing::ElementsAre("1|Zürich €", "2|<null>"));

        db.Att->dropDatabase(&fb.St);
        // Clearing Att keeps TDropDatabase from dropping the database a second time.
        db.Att = nullptr;
        EXPECT_FALSE(std::filesystem::exists(file));
    } catch (const FbException& e) {
        FAIL() << fb.Text(e);
    }
}

TEST(FirebirdService, WrongPasswordIsRefused) {
    QX_REQUIRE_SERVICE("FB");
    TFbClient fb;
    const std::string file = NewDatabaseFile();
    try {
        TDropDatabase db{fb, fb.CreateDatabase(file, ServiceVar("FB", "PASSWORD") + "-wrong")};
        FAIL() << "a database was created with a wrong password";
    } catch (const FbException& e) {
        const intptr_t* errors = e.getStatus()->getErrors();
        // The status vector holds a tag in element 0 and the first error code in element 1.
        EXPECT_EQ(errors[1], isc_login) << fb.Text(e);
    }
    // A refused login must leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace quorlix::test

#pragma once
// The fixture of the logon windows' tests: the shell's fixture (the program's Qt application
// object offscreen, a temp configuration folder, the application object, recorded message boxes)
// with the logon windows registered, the window run's confirmation questions answered from the
// recorded boxes, and the errors that reach the program's error report recorded instead.
//
// TCountingProxy stands between a form and a real server and counts the logins that reach it, so a
// test sees how many times a form tried a password.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ShellTestEnv.h"
#include "gui/logon/UDBLogonForm.h"
#include "platform/rtl/UScopeExit.h"

namespace quorlix {

class TDBLogonForm;
class TMongoLogonForm;

namespace test {

class TLogonTest : public TShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The target form of a type, as the logon dialog embeds it: the destination switched to the
    // type, the form shown on its own in fumMultiLogon with the error handler recording.
    TDBLogonForm& TargetForm(const std::string& dbType);
    template <class T>
    T& TargetFormAs(const std::string& dbType) {
        return dynamic_cast<T&>(TargetForm(dbType));
    }
    // The MongoDB form of the source logon, shown the same way.
    TMongoLogonForm& MongoForm();
    // Clicks the form's connect button and lets the events run.
    void ClickConnect(TDBLogonForm& form);
    std::string Status(TDBLogonForm& form) const;
    // A control of the form by name and class; fails the test when missing.
    template <class T>
    T* Find(QObject* owner, const std::string& name) {
        T* c = owner->findChild<T*>(QString::fromStdString(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Types into a line edit (or the edit of an editable combo) as the user would.
    static void Type(QWidget* edit, const std::string& text);

    // What the forms handed to OnConnectError, and what reached the program's error report.
    std::vector<std::string> ConnectErrors;
    std::vector<std::string> ReportedErrors;
    std::optional<TRestoreOnExit<bool>> WindowRun;  // gGUIMode from SetUp to TearDown
    // Texts of the questions asked (OK/Cancel boxes).
    std::vector<std::string> Questions() const;
};

// A TCP forwarder on 127.0.0.1 to a server: counts the connections that carried a login (more than
// the 8 bytes of a bare encryption request, which a client may send and abandon).
class TCountingProxy {
public:
    TCountingProxy(const std::string& host, int port);
    ~TCountingProxy();
    int Port = 0;
    int Logins() const { return LoginCount.load(); }
    int Connections() const { return ConnectionCount.load(); }
    // Waits until the forwarded connections are over, so the counts are final.
    void Drain();

private:
    void Run();
    void Forward(int client);
    std::string Host;
    int TargetPort;
    int ListenFd = -1;
    std::atomic<bool> Stop{false};
    std::atomic<int> LoginCount{0};
    std::atomic<int> ConnectionCount{0};
    std::atomic<int> Active{0};
    std::thread Worker;
    std::vector<std::thread> Clients;
};

// A program of that name on a PATH of its own that writes its arguments into a file.
class TFakeProgram {
public:
    TFakeProgram(const TTempDir& dir, const std::string& name);
    // The arguments the program got; empty when it did not run within a few seconds.
    std::string Arguments();

private:
    std::string Out;
    std::unique_ptr<TScopedEnv> Path;
};

}  // namespace test
}  // namespace quorlix

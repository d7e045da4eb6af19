/*
 * Sets up and tears down the logon fixture, and holds the helpers that drive a form: switching the
 * destination to a type, clicking connect, and typing into edits. SetUp registers the logon
 * windows, sets gGUIMode for the test, and sends guard errors into ReportedErrors; TearDown undoes
 * these in reverse order. TCountingProxy listens on a free loopback port. One worker thread
 * accepts connections and gives each client a thread that relays bytes both ways to the real
 * server while counting connections and logins. TFakeProgram puts a shell script first on PATH
 * that records its arguments in a file.
 */
#include "LogonTestEnv.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <filesystem>

#include "app/UApp.h"
#include "db/factory/UDBLogon.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/factory/UMultipleProxyDBObjectFactory.h"
#include "db/logon/UMongoLogon.h"
#include "gui/UGUIAgent.h"
#include "gui/logon/ULogonWindows.h"
#include "gui/logon/UMongoLogonForm.h"
#include "platform/ui/UFormUtil.h"
#include "transfer/base/UDBConvertObjectFactory.h"

namespace quorlix::test {

void TLogonTest::SetUp() {
    TShellTest::SetUp();
    RegisterLogonWindows();
    // The SSH question is asked only in a window run.
    WindowRun.emplace(gGUIMode, true);
    SetGuardErrorHandler([this](const std::exception& e) { ReportedErrors.emplace_back(e.what()); });
}

void TLogonTest::TearDown() {
    // The handler set in SetUp captures this, so it is replaced before the fixture goes away.
    // Later errors reach the GUI agent's report instead.
    SetGuardErrorHandler([](const std::exception& e) {
        if (auto* agent = dynamic_cast<TGUIAgent*>(gUIAgent)) agent->HandleException(e);
    });
    WindowRun.reset();
    ReleaseLogonWindows();
    TShellTest::TearDown();
}

TDBLogonForm& TLogonTest::TargetForm(const std::string& dbType) {
    auto* proxy = TDBGlobalStore::DestDBObjectFactory;
    proxy->SetDBType(dbType);
    gDBConvertObjectFactory->SetConnection(proxy->GetConnection());
    auto* form = dynamic_cast<TDBLogonForm*>(proxy->GetDBLogon()->GetLogonForm());
    EXPECT_NE(form, nullptr);
    form->SetFormUseMode(TFormUseMode::fumMultiLogon);
    // Connect failures go into ConnectErrors rather than into a message box, so tests can count
    // them.
    form->OnConnectError = [this](const std::string& text) { ConnectErrors.push_back(text); };
    form->show();
    // Lets the show events run before the test types into the form.
    Settle();
    return *form;
}

TMongoLogonForm& TLogonTest::MongoForm() {
    TMongoLogon& logon = gMongoObjectFactory->GetMongoLogon();
    TMongoLogonForm& form = logon.GetLogonForm();
    form.SetConnection(&logon.GetConnection());
    form.OnConnectError = [this](const std::string& text) { ConnectErrors.push_back(text); };
    form.show();
    Settle();
    return form;
}

void TLogonTest::ClickConnect(TDBLogonForm& form) {
    QTest::mouseClick(form.btnConnect, Qt::LeftButton);
    Settle();
}

std::string TLogonTest::Status(TDBLogonForm& form) const { return form.lblConnect->text().toStdString(); }

void TLogonTest::Type(QWidget* edit, const std::string& text) {
    QLineEdit* line = qobject_cast<QLineEdit*>(edit);
    if (!line)
        if (auto* combo = qobject_cast<QComboBox*>(edit)) line = combo->lineEdit();
    // This finds, for example, the inner edit of a TSpinEdit, which the SSH port test types into.
    if (!line) line = edit->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    line->selectAll();
    // Clears the old text, so keyClicks replaces it instead of appending to it; an empty text only
    // clears.
    line->del();
    QTest::keyClicks(line, QString::fromStdString(text));
}

std::vector<std::string> TLogonTest::Questions() const {
    std::vector<std::string> r;
    for (const auto& m : Recorded)
        if (m.Buttons != TMsgButtons::Ok) r.push_back(m.Text);
    return r;
}

// ---- counting proxy -----------------------------------------------------------------------------

namespace {
int ConnectTcp(const std::string& host, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, host == "localhost" ? "127.0.0.1" : host.c_str(), &a.sin_addr);
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        ::close(fd);
        // When the target refuses, Forward closes the client without relaying anything.
        return -1;
    }
    return fd;
}
}  // namespace

TCountingProxy::TCountingProxy(const std::string& host, int port) : Host(host), TargetPort(port) {
    ListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    // Port 0 lets the kernel choose a free port; getsockname then reads the chosen one into Port.
    a.sin_port = 0;
    ::bind(ListenFd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(ListenFd, 16);
    socklen_t len = sizeof(a);
    ::getsockname(ListenFd, reinterpret_cast<sockaddr*>(&a), &len);
    Port = ntohs(a.sin_port);
    Worker = std::thread([this] { Run(); });
}

TCountingProxy::~TCountingProxy() {
    Stop = true;
    ::shutdown(ListenFd, SHUT_RDWR);
    Worker.join();
    for (auto& t : Clients) t.join();
    ::close(ListenFd);
}

void TCountingProxy::Drain() {
    // Waits at most 500 × 10 ms = 5 s.
    for (int i = 0; i < 500 && Active.load() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void TCountingProxy::Run() {
    while (!Stop) {
        pollfd p{ListenFd, POLLIN, 0};
        // The 50 ms timeout makes the loop recheck Stop even when no one connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        ++ConnectionCount;
        // Active is raised before the thread starts, so Drain cannot see 0 between accept and
        // Forward.
        ++Active;
        Clients.emplace_back([this, fd] { Forward(fd); });
    }
}

void TCountingProxy::Forward(int client) {
    int server = ConnectTcp(Host, TargetPort);
    size_t fromClient = 0;
    bool counted = false;
    if (server >= 0) {
        char buf[65536];
        for (;;) {
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 100) < 0 || Stop) break;
            bool closed = false;
            for (int i = 0; i < 2 && !closed; ++i) {
                // On POLLHUP or POLLERR, recv returns 0 or an error, which ends the connection.
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t n = ::recv(p[i].fd, buf, sizeof(buf), 0);
                if (n <= 0) {
                    closed = true;
                    break;
                }
                if (i == 0) {
                    fromClient += static_cast<size_t>(n);
                    // Counted once per connection. An 8-byte encryption request followed by a
                    // close counts a connection but no login; 9 bytes or more counts one login.
                    if (!counted && fromClient > 8) {
                        counted = true;
                        ++LoginCount;
                    }
                }
                int to = i == 0 ? server : client;
                for (ssize_t done = 0; done < n;) {
                    // MSG_NOSIGNAL makes a closed peer return an error here instead of raising
                    // SIGPIPE.
                    ssize_t w = ::send(to, buf + done, static_cast<size_t>(n - done), MSG_NOSIGNAL);
                    if (w <= 0) {
                        closed = true;
                        break;
                    }
                    done += w;
                }
            }
            if (closed) break;
        }
        ::close(server);
    }
    ::close(client);
    --Active;
}

// ---- fake programs and environment --------------------------------------------------------------

TFakeProgram::TFakeProgram(const TTempDir& dir, const std::string& name) : Out(dir.File(name + ".args")) {
    std::string bin = dir.File("bin");
    std::filesystem::create_directories(bin);
    std::string script = bin + "/" + name;
    // The script writes to a .tmp file and then renames it, so Arguments finds either no file or a
    // complete one.
    WriteWholeFile(script, "#!/bin/sh\nprintf 'ran:%s' \"$*\" > '" + Out + ".tmp' && mv '" + Out + ".tmp' '" +
                               Out + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    Path = std::make_unique<TScopedEnv>("PATH", bin + ":/usr/bin:/bin");
}

std::string TFakeProgram::Arguments() {
    for (int i = 0; i < 500 && !std::filesystem::exists(Out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string text = ReadWholeFile(Out);
    // The file is removed, so a later call waits for a new run.
    std::filesystem::remove(Out);
    return text;
}

}  // namespace quorlix::test

#pragma once
// A tinyproxy of its own for a test: started in the foreground on a free port of 127.0.0.1 with a
// configuration in a temp folder (optionally with Basic authentication), ended by the destructor.
#include <sys/types.h>

#include <string>

namespace quorlix::test {

class TTinyProxy {
public:
    // Leaves Running() false with Error set when tinyproxy is missing or does not come up.
    TTinyProxy(const std::string& dir, const std::string& user = "", const std::string& password = "");
    ~TTinyProxy();
    TTinyProxy(const TTinyProxy&) = delete;
    TTinyProxy& operator=(const TTinyProxy&) = delete;

    bool Running() const { return Pid > 0; }
    int Port() const { return PortNumber; }
    std::string Error;

    // The tinyproxy program on this machine; empty when there is none.
    static std::string Program();

private:
    pid_t Pid = -1;
    int PortNumber = 0;
};

}  // namespace quorlix::test

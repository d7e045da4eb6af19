#include "platform/dac/UClientLibrary.h"

#include <dlfcn.h>

#include <map>
#include <memory>

#include "platform/dac/UDBError.h"

namespace quorlix {

TClientLibrary& TClientLibrary::Load(const std::vector<std::string>& names) {
    // Loaded libraries stay loaded: client libraries keep threads and exit handlers of their own.
    static std::map<std::string, std::unique_ptr<TClientLibrary>> loaded;
    std::string reason;
    for (const auto& name : names) {
        if (name.empty()) continue;
        auto it = loaded.find(name);
        if (it != loaded.end()) return *it->second;
        dlerror();
        void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h) {
            auto lib = std::unique_ptr<TClientLibrary>(new TClientLibrary(name, h));
            TClientLibrary& ref = *lib;
            loaded[name] = std::move(lib);
            return ref;
        }
        const char* e = dlerror();
        if (reason.empty()) reason = e ? e : "unknown error";
    }
    std::string first = names.empty() ? std::string("(none)") : names.front();
    throw EDatabaseError("Cannot load client library " + first + ": " + reason);
}

void* TClientLibrary::TrySymbol(const char* name) const { return dlsym(Handle, name); }

void* TClientLibrary::Symbol(const char* name) const {
    void* p = dlsym(Handle, name);
    if (!p)
        throw EDatabaseError("Client library " + LibPath + " has no function " + std::string(name));
    return p;
}

}  // namespace quorlix

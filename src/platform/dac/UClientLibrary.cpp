/*
 * Opens database client libraries with dlopen and keeps each in a process-wide map keyed by the
 * name it was opened under, so a later Load of that name returns the same object. LoadConfigured
 * checks a configured path's file name first and then puts it ahead of the defaults. LoadFirstOf
 * tries its candidates one Load at a time and builds one combined message. Symbol and TrySymbol
 * look names up in the handle that the object holds.
 */
#include "platform/dac/UClientLibrary.h"

#include <dlfcn.h>

#include <map>
#include <memory>

#include "platform/dac/UDBError.h"
#include "platform/rtl/USysUtils.h"

namespace quorlix {

TClientLibrary& TClientLibrary::Load(const std::vector<std::string>& names) {
    // Loaded libraries stay loaded: client libraries keep threads and exit handlers of their own.
    static std::map<std::string, std::unique_ptr<TClientLibrary>> loaded;
    std::string reason;
    for (const auto& name : names) {
        if (name.empty()) continue;
        // The lookup is by the exact name string, so two spellings of one file get two entries; a
        // cached name returns before any later name is tried.
        auto it = loaded.find(name);
        if (it != loaded.end()) return *it->second;
        // Clears any earlier loader error, so the text read after a failed dlopen is this call's.
        dlerror();
        // RTLD_NOW binds every symbol at load time, so an incomplete library fails here;
        // RTLD_LOCAL keeps its symbols from serving other libraries.
        void* h = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (h) {
            // The constructor is private, which rules out make_unique.
            auto lib = std::unique_ptr<TClientLibrary>(new TClientLibrary(name, h));
            TClientLibrary& ref = *lib;
            loaded[name] = std::move(lib);
            return ref;
        }
        const char* e = dlerror();
        // Only the first failure's reason is kept; it goes with the first name in the message,
        // even when a later name was the last one tried.
        if (reason.empty()) reason = e ? e : "unknown error";
    }
    std::string first = names.empty() ? std::string("(none)") : names.front();
    throw EDatabaseError("Cannot load client library " + first + ": " + reason);
}

bool TClientLibrary::IsLibraryFileName(const std::string& path, const std::vector<std::string>& names) {
    // Drops the folder: "/usr/lib/libpq.so.5" becomes "libpq.so.5".
    const std::string file = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    for (const std::string& name : names)
        if (file == name || (StartsStr(name + ".", file) && file.size() > name.size() + 1)) return true;
    return false;
}

std::string TClientLibrary::LibraryNameFault(const std::string& path, const std::vector<std::string>& names,
                                             const std::string& place) {
    // The check uses the trimmed path, but the message quotes path as given.
    if (IsLibraryFileName(Trim(path), names)) return std::string();
    std::string accepted;
    // Names {"libpq.so.5", "libpq.so"} give "libpq.so.5*, libpq.so*".
    for (const std::string& name : names) accepted += (accepted.empty() ? "" : ", ") + name + "*";
    // Loading a library runs its code: a file that is not the kind's client is never opened.
    return "The client library \"" + path + "\"" + (place.empty() ? "" : " (" + place + ")") +
           " is not loaded: its file name is none of the client libraries " + accepted + ".";
}

TClientLibrary& TClientLibrary::LoadConfigured(const std::string& configured,
                                               const std::vector<std::string>& fileNames,
                                               std::initializer_list<const char*> defaults) {
    std::vector<std::string> names;
    if (!Trim(configured).empty()) {
        const std::string fault = LibraryNameFault(Trim(configured), fileNames);
        if (!fault.empty()) throw EDatabaseError(fault);
        // The configured name goes first, so it wins over the defaults; if it fails to load but a
        // default loads, that default is returned and Load's error is not raised.
        names.push_back(Trim(configured));
    }
    for (const char* d : defaults) names.emplace_back(d);
    return Load(names);
}

TClientLibrary& TClientLibrary::LoadFirstOf(const std::string& description,
                                            const std::vector<std::string>& candidates) {
    std::string reason, tried;
    for (const auto& c : candidates) {
        if (c.empty()) continue;
        try {
            // Each candidate is loaded on its own, so its EDatabaseError is caught and the next is
            // tried; any other exception propagates.
            return Load({c});
        } catch (const EDatabaseError& e) {
            if (reason.empty()) reason = e.what();
        }
        // tried lists only the non-empty candidates that failed.
        tried += (tried.empty() ? "" : ", ") + c;
    }
    std::string where = tried.empty() ? std::string("(nowhere)") : tried;
    throw EDatabaseError("Cannot load " + description + "; looked for " + where +
                         " (bare names along LD_LIBRARY_PATH and the system library folders)" +
                         (reason.empty() ? std::string() : ": " + reason));
}

void* TClientLibrary::TrySymbol(const char* name) const { return dlsym(Handle, name); }

void* TClientLibrary::Symbol(const char* name) const {
    // A symbol whose address is null counts as absent here.
    void* p = dlsym(Handle, name);
    if (!p) throw EDatabaseError("Client library " + LibPath + " has no function " + std::string(name));
    return p;
}

}  // namespace quorlix

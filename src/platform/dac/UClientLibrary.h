#pragma once
// Loading of a database client library at run time, so the program starts on a machine that lacks
// some of them. A library is loaded once per path and kept for the life of the process.
//
// A provider lists the calls it uses once, as an X-macro, and declares and resolves them with
// QX_CLIENT_CALL_DECL / QX_CLIENT_CALL_RESOLVE:
//
//   #define QX_PG_FUNCS(X) X(PQconnectdbParams) X(PQfinish) ...
//   struct TPgApi { QX_PG_FUNCS(QX_CLIENT_CALL_DECL) };
//   void ResolvePg(const TClientLibrary& lib, TPgApi& api) { QX_PG_FUNCS(QX_CLIENT_CALL_RESOLVE) }
//   const TPgApi& api = TClientLibrary::LoadConfigured(path, {"libpq.so.5", "libpq.so"}).Calls(ResolvePg);
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// One call of a client library: a pointer of the type of the declaration in its header.
// NOLINTNEXTLINE(bugprone-macro-parentheses): f names a function, which no parentheses may enclose
#define QX_CLIENT_CALL_DECL(f) decltype(&::f) f = nullptr;
// Resolves that call by its name from `lib` into `api` (EDatabaseError when the library lacks it).
#define QX_CLIENT_CALL_RESOLVE(f) lib.Resolve(api.f, #f);

namespace quorlix {

class TClientLibrary {
public:
    // Loads the first of names that the dynamic loader finds. Raises EDatabaseError naming the
    // library (the first name) and the loader's reason when none loads.
    static TClientLibrary& Load(const std::vector<std::string>& names);
    // The library a provider option names (trimmed; ignored when empty), else the first of the
    // default names that loads; errors as Load. A configured library whose file name is none of
    // the kind's fileNames (IsLibraryFileName) is refused before anything is loaded:
    // EDatabaseError with LibraryNameFault's text.
    static TClientLibrary& LoadConfigured(const std::string& configured,
                                          const std::vector<std::string>& fileNames,
                                          std::initializer_list<const char*> defaults);
    // Whether the file name of path (its folder left out) is one of names, or one of them followed
    // by "." and a version: for "libfbclient.so", "libfbclient.so" and "libfbclient.so.3.0.11".
    static bool IsLibraryFileName(const std::string& path, const std::vector<std::string>& names);
    // Empty when path is a library of those names; else why it is not taken, naming it (and
    // place, where it was read, when that is not empty).
    static std::string LibraryNameFault(const std::string& path, const std::vector<std::string>& names,
                                        const std::string& place = std::string());
    // The first of candidates that loads (empty ones skipped). Raises EDatabaseError "Cannot load
    // <description>; looked for <candidates> (...)" with the first loader's reason when none does.
    static TClientLibrary& LoadFirstOf(const std::string& description,
                                       const std::vector<std::string>& candidates);

    const std::string& Path() const { return LibPath; }
    // The address of a symbol; EDatabaseError naming library and symbol when absent.
    void* Symbol(const char* name) const;
    // nullptr when absent.
    void* TrySymbol(const char* name) const;

    template <class F>
    void Resolve(F& fn, const char* name) const {
        fn = reinterpret_cast<F>(Symbol(name));
    }
    template <class F>
    void TryResolve(F& fn, const char* name) const {
        fn = reinterpret_cast<F>(TrySymbol(name));
    }

    // The calls of TApi from this library, resolved by resolve(library, api) on first use and kept
    // with the library. A failing resolve raises and keeps nothing.
    template <class TApi>
    const TApi& Calls(void (*resolve)(const TClientLibrary&, TApi&)) const {
        static std::map<const TClientLibrary*, TApi> resolved;
        auto it = resolved.find(this);
        if (it != resolved.end()) return it->second;
        TApi api;
        resolve(*this, api);
        return resolved[this] = api;
    }

private:
    TClientLibrary(std::string path, void* handle) : LibPath(std::move(path)), Handle(handle) {}
    std::string LibPath;
    void* Handle;
};

}  // namespace quorlix

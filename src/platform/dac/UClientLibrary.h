#pragma once
// Loading of a database client library at run time, so the program starts on a machine that lacks
// some of them. A library is loaded once per path and kept for the life of the process.
#include <string>
#include <vector>

namespace quorlix {

class TClientLibrary {
public:
    // Loads the first of names that the dynamic loader finds. Raises EDatabaseError naming the
    // library (the first name) and the loader's reason when none loads.
    static TClientLibrary& Load(const std::vector<std::string>& names);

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

private:
    TClientLibrary(std::string path, void* handle) : LibPath(std::move(path)), Handle(handle) {}
    std::string LibPath;
    void* Handle;
};

}  // namespace quorlix

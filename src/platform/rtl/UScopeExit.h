#pragma once

#include <type_traits>
#include <utility>

namespace quorlix {

// Runs its function when the scope it was made in ends, on every way out, a throw among them:
//   TScopeExit enable([&] { button->setEnabled(true); });
template <typename F>
class [[nodiscard]] TScopeExit {
public:
    explicit TScopeExit(F f) : Func(std::move(f)) {}
    ~TScopeExit() { Func(); }
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;

private:
    F Func;
};

// Sets a variable for the rest of the scope and puts its old value back when the scope ends, on
// every way out (a throw too):
//   TRestoreOnExit restoring(Restoring, true);
// Made with the variable alone it only keeps the old value, for a scope that sets it as it goes
// (a test fixture: a member, put back when the fixture ends). The value given is of the
// variable's own type (a pointer to a derived class, nullptr or a text literal too).
template <typename T>
class [[nodiscard]] TRestoreOnExit {
public:
    TRestoreOnExit(T& variable, std::type_identity_t<T> value)
        : Variable(variable), Saved(std::move(variable)) {
        Variable = std::move(value);
    }
    explicit TRestoreOnExit(T& variable) : Variable(variable), Saved(variable) {}
    ~TRestoreOnExit() { Variable = std::move(Saved); }
    TRestoreOnExit(const TRestoreOnExit&) = delete;
    TRestoreOnExit& operator=(const TRestoreOnExit&) = delete;

private:
    T& Variable;
    T Saved;
};

}  // namespace quorlix

#pragma once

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

// Sets a variable for the rest of the scope and puts its old value back when the scope ends:
//   TRestoreOnExit restoring(Restoring, true);
template <typename T>
class [[nodiscard]] TRestoreOnExit {
public:
    TRestoreOnExit(T& variable, T value) : Variable(variable), Saved(std::move(variable)) {
        Variable = std::move(value);
    }
    ~TRestoreOnExit() { Variable = std::move(Saved); }
    TRestoreOnExit(const TRestoreOnExit&) = delete;
    TRestoreOnExit& operator=(const TRestoreOnExit&) = delete;

private:
    T& Variable;
    T Saved;
};

}  // namespace quorlix

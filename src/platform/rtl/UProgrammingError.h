#pragma once
// EProgrammingError: a fault of the program itself (an abstract method called, an object of the
// wrong class where a cast expects another), never a refusal of a database or bad input. The
// windows and the log name it as a program fault, so that it is not taken for the database's
// answer.
#include <exception>
#include <string>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

class EProgrammingError : public Exception {
public:
    using Exception::Exception;
};

inline bool IsProgrammingError(const std::exception& e) {
    return dynamic_cast<const EProgrammingError*>(&e) != nullptr;
}

// The text a window or a log shows for an error: its message, after "Program fault: " for a
// programming error.
inline std::string ErrorText(const std::exception& e) {
    return IsProgrammingError(e) ? "Program fault: " + std::string(e.what()) : std::string(e.what());
}

}  // namespace quorlix

#pragma once
// TDataConvertModel: the base of every option model of a session. A model writes its keys into one
// section of a session file, reads them back, compares itself with another model of its class and
// describes itself for the log.
//
// Contract for subclasses:
// - A model's keys are one table (USessionKeys.h) beside the model, which its SaveToFile,
//   LoadFromFile and SameAs run over; a model made of parts calls theirs in its order.
// - SaveToFile/LoadFromFile open a TIniFile on the file name for the one call (every other section
//   and key of the file is kept) and call the parent's operation first when the parent has keys.
// - SameAs compares what a user edits, texts case-sensitively; Other must be of the same class
//   (ModelCast raises "Invalid class typecast" otherwise: a programming error).
// - Models that need virtual calls right after construction (creating their reader or writer) do
//   them in AfterConstruction; create such models with NewModel, which calls it.
#include <memory>
#include <string>
#include <utility>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TDataConvertModel {
public:
    virtual ~TDataConvertModel() = default;

    virtual void SaveToFile(const std::string& fileName, const std::string& section) = 0;
    virtual void LoadFromFile(const std::string& fileName, const std::string& section) = 0;
    virtual bool SameAs(const TDataConvertModel& other) const = 0;
    // Re-reads live data after the settings were loaded.
    virtual void Refresh() {}
    // "DataConvertModel class " + ClassName().
    virtual std::string GetDescription();

    // The class name as the log and the messages show it ("TConvertTypeOptions").
    virtual std::string ClassName() const = 0;
    // The second step of construction; an override calls the inherited one first.
    virtual void AfterConstruction() {}
};

// A new model with its construction completed (AfterConstruction called).
template <class T, class... A>
std::unique_ptr<T> NewModel(A&&... args) {
    auto model = std::make_unique<T>(std::forward<A>(args)...);
    model->AfterConstruction();
    return model;
}

[[noreturn]] void RaiseInvalidCast(const TDataConvertModel& from, const char* to);

// other seen as a T; a model of another class raises the invalid-cast Exception.
template <class T>
const T& ModelCast(const TDataConvertModel& other, const char* toName) {
    const T* p = dynamic_cast<const T*>(&other);
    if (!p) RaiseInvalidCast(other, toName);
    return *p;
}

}  // namespace quorlix

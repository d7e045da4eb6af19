#pragma once
// TDataConvertModel: the base of every option model of a session. A model writes its keys into one
// section of a session file, reads them back, compares itself with another model of its class and
// describes itself for the log.
//
// Contract for subclasses:
// - A model's keys are the rows of its table (USessionKeys.h), parts and special steps included:
//   SaveToFile, LoadFromFile and SameAs are entries here that walk that table, and nothing else
//   defines them. A model gets its table by deriving from TKeyedModel (the only maker of the walk,
//   TModelKeys); a class that does not is abstract.
// - SaveToFile/LoadFromFile open a TIniFile on the file name for the one call (every other section
//   and key of the file is kept); a part walks its rows in its owner's file (SaveKeys, LoadKeys).
//   A save changes nothing in the model.
// - SameAs compares what a user edits, texts case-sensitively; Other must be of the same class
//   (ModelCast raises "Invalid class typecast" otherwise: a programming error).
// - Models that need virtual calls right after construction (creating their reader or writer) do
//   them in AfterConstruction; create such models with NewModel, which calls it.
#include <memory>
#include <string>
#include <utility>

#include "platform/rtl/USysUtils.h"

namespace quorlix {

class TIniFile;
class TDataConvertModel;
template <class M, class Base>
class TKeyedModel;

// How a model's keys are saved, loaded and compared: the walk over its table, made only by
// TKeyedModel from the model's rows.
class TModelKeys {
public:
    using TSave = void (*)(const TDataConvertModel&, TIniFile&, const std::string&);
    using TLoad = void (*)(TDataConvertModel&, TIniFile&, const std::string&);
    using TSame = bool (*)(const TDataConvertModel&, const TDataConvertModel&);

    const TSave Save;
    const TLoad Load;
    const TSame Same;

private:
    constexpr TModelKeys(TSave save, TLoad load, TSame same) : Save(save), Load(load), Same(same) {}
    template <class M, class Base>
    friend class TKeyedModel;
};

class TDataConvertModel {
public:
    virtual ~TDataConvertModel() = default;

    // The model's keys into the section of the file (a new file gets them in the rows' order).
    void SaveToFile(const std::string& fileName, const std::string& section) const;
    // The keys from the section (the file opened on its expanded name, which messages name).
    void LoadFromFile(const std::string& fileName, const std::string& section);
    // Every compared row of the table holds the same in both.
    bool SameAs(const TDataConvertModel& other) const;
    // The same within a file that is open already: a model saved as a part of another.
    void SaveKeys(TIniFile& ini, const std::string& section) const { Keys().Save(*this, ini, section); }
    void LoadKeys(TIniFile& ini, const std::string& section) { Keys().Load(*this, ini, section); }

    // Re-reads live data after the settings were loaded.
    virtual void Refresh() {}
    // "DataConvertModel class " + ClassName().
    virtual std::string GetDescription();

    // The class name as the log and the messages show it ("TConvertTypeOptions").
    virtual std::string ClassName() const = 0;
    // The second step of construction; an override calls the inherited one first.
    virtual void AfterConstruction() {}

protected:
    // The walk over the model's table: given by TKeyedModel alone.
    virtual const TModelKeys& Keys() const = 0;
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

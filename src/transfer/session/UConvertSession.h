#pragma once
// TConvertSession: one transfer as the user set it up. It owns, in this order, the six option
// models of its model list (convert type, source set, destination set, item map, row selection,
// miscellaneous) and the convert item that runs one item at a time.
//
// The session file: the keys of the six models, model after model, in the settings section
// ("Convert"); each model writes through an INI file opened for its own call, so keys already in
// the file are updated where they stand and every other section ("SourceDB", "TargetDB") survives.
//
// The models are made through gSessionObjectFactory, which must be set; a convert type it does not
// know makes the constructor fail with its exception.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "transfer/session/UTaskSession.h"

namespace quorlix {

class TConvertTypeOptions;
class TSourceSetOptions;
class TDestSetOptions;
class TItemMapOptions;
class TConvertRowsSelectOptions;
class TConvertMiscOptions;
class TDataConvertModel;
class TConvertItem;
class TSourceOptions;
class TDestOptions;

class TConvertSession : public TTaskSession {
public:
    // The session keeps its own copy of convertTypeOptions.
    explicit TConvertSession(const TConvertTypeOptions& convertTypeOptions);
    ~TConvertSession() override;

    TConvertTypeOptions& ConvertTypeOptions() const { return *ConvertType; }
    TSourceSetOptions& SourceSet() const { return *SourceSetModel; }
    TDestSetOptions& DestSet() const { return *DestSetModel; }
    TItemMapOptions& ItemMap() const { return *ItemMapModel; }
    TConvertRowsSelectOptions& RowsSelectOptions() const { return *RowsSelect; }
    TConvertMiscOptions& MiscOptions() const { return *Misc; }
    TConvertItem& ConvertItem() const { return *Item; }
    // The six models in list order (owned by the session).
    const std::vector<std::unique_ptr<TDataConvertModel>>& Models() const { return ModelList; }

    // The steps of TTaskSession, then SaveSettings.
    void SaveToFile(const std::string& fileName) override;
    // Loads every model (then refreshes it) from the settings section, with gSessionLoading set;
    // an empty ConvertType is then taken from the file's extension.
    void LoadFromFile(const std::string& fileName) override;
    // other must be a TConvertSession: the same number of models, each SameAs its counterpart.
    bool SameAs(const TTaskSession& other) override;
    // Every model into the settings section ("Convert" when SectionName is empty).
    void SaveSettings(const std::string& fileName) override;
    // False once saved; otherwise true while the destination has no name or the map no items.
    bool IsBlank() override;
    std::unique_ptr<TTaskSession> NewSession() override;
    // "From : " + source set name + CR LF + "To : " + destination set name.
    std::string GetDescription() override;

    // Run support for the executor.
    int GetItemCount();
    // Makes item index current on both sides and hands its options to the convert item.
    void ConfigOne(int index);
    // False for a structure-only load and for an item with nothing to copy.
    bool NeedConvertData();
    // What configuring the current item has to tell the user (see TItemMapOptions::GetItemNote).
    std::string GetItemNote();
    void AfterConvertOne(int index);
    // Before the first item of a run (TItemMapOptions::CheckBeforeConvert): raises to refuse it.
    void CheckBeforeConvert();
    void CloseOutput();
    // The rows the current item takes from its source (its row selection applied), as the source
    // counts them without reading them: what an item that ended before its rows were read left
    // unread. -1 when the source cannot tell.
    int64_t CountItemRows();
    TSourceOptions* CurrentSourceOptions() const;
    TDestOptions* CurrentDestOptions() const;
    std::string GetSourceItemShortName();
    std::string GetDestItemShortName();

private:
    std::vector<std::unique_ptr<TDataConvertModel>> ModelList;
    TConvertTypeOptions* ConvertType = nullptr;       // in ModelList
    TSourceSetOptions* SourceSetModel = nullptr;      // in ModelList
    TDestSetOptions* DestSetModel = nullptr;          // in ModelList
    TItemMapOptions* ItemMapModel = nullptr;          // in ModelList
    TConvertRowsSelectOptions* RowsSelect = nullptr;  // in ModelList
    TConvertMiscOptions* Misc = nullptr;              // in ModelList
    std::unique_ptr<TConvertItem> Item;
};

}  // namespace quorlix

/*
 * Builds a convert session from a fixed set of option models (convert type, source set,
 * destination set, item map, rows select, misc), all owned by ModelList, and runs its items
 * through one shared convert item. Saving and loading go model by model into one section of the
 * session file, in ModelList order. Comparison also goes model by model in that order. Before each
 * item runs, ConfigOne selects it in the item map and points the convert item at the current
 * models. The session object factory comes from a global and must be set before any session is
 * built or loaded.
 */
#include "transfer/session/UConvertSession.h"

#include "app/UApp.h"
#include "app/ULog.h"
#include "platform/rtl/UFileUtils.h"
#include "platform/rtl/UProgrammingError.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"
#include "transfer/options/UDestOptions.h"
#include "transfer/options/UDestSetOptions.h"
#include "transfer/options/UItemMapOptions.h"
#include "transfer/options/USourceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/run/UConvertItem.h"
#include "transfer/session/UQuorlixSessionObjectFactory.h"

namespace quorlix {

namespace {

// Raises instead of returning null, so the constructor, LoadFromFile and NewSession all fail with
// the same message when no factory was installed.
TConvertSessionObjectFactory& SessionFactory() {
    if (!gSessionObjectFactory) throw Exception("TConvertSession: no session object factory");
    return *gSessionObjectFactory;
}

// gSessionLoading while the models load; cleared on every way out.
class TSessionLoadingFlag {
public:
    TSessionLoadingFlag() { gSessionLoading = true; }
    ~TSessionLoadingFlag() { gSessionLoading = false; }
};

}  // namespace

// The session keeps its own clone of the type options, so the caller's copy may go away. The order
// of ModelList fixes the order of saving, loading and SameAs.
TConvertSession::TConvertSession(const TConvertTypeOptions& convertTypeOptions) {
    TConvertSessionObjectFactory& factory = SessionFactory();
    std::unique_ptr<TConvertTypeOptions> type = convertTypeOptions.Clone();
    ConvertType = type.get();
    ModelList.push_back(std::move(type));

    // The factory builds the source set, destination set and item map from the cloned type, so
    // ConvertType has to be set before these calls.
    std::unique_ptr<TSourceSetOptions> sourceSet = factory.NewSourceSetOptions(*ConvertType);
    SourceSetModel = sourceSet.get();
    ModelList.push_back(std::move(sourceSet));
    std::unique_ptr<TDestSetOptions> destSet = factory.NewDestSetOptions(*ConvertType);
    DestSetModel = destSet.get();
    ModelList.push_back(std::move(destSet));
    std::unique_ptr<TItemMapOptions> itemMap = factory.NewItemMapOptions(*ConvertType);
    ItemMapModel = itemMap.get();
    ModelList.push_back(std::move(itemMap));
    auto rows = NewModel<TConvertRowsSelectOptions>();
    RowsSelect = rows.get();
    ModelList.push_back(std::move(rows));
    auto misc = NewModel<TConvertMiscOptions>();
    // A new session tolerates what a session file without the key does; a new session saved as it
    // was made must not lose its limit (0 would mean none).
    misc->ErrorsToAllow = TConvertMiscOptions::kDefaultErrorsToAllow;
    Misc = misc.get();
    ModelList.push_back(std::move(misc));

    Item = std::make_unique<TConvertItem>();
    // Runs only after both sets exist, so the item map is handed live models.
    ItemMapModel->SetSourceSet(SourceSetModel);
    ItemMapModel->SetDestSet(DestSetModel);
    SetMRUList(gSavedTaskStore);
}

TConvertSession::~TConvertSession() {
    // The convert item borrows from the models: it goes first.
    Item.reset();
    // The models in reverse order, so that nothing outlives a model it refers to.
    while (!ModelList.empty()) ModelList.pop_back();
}

void TConvertSession::SaveToFile(const std::string& fileName) {
    // The base session writes its part first; each model then writes its keys under SectionName.
    TTaskSession::SaveToFile(fileName);
    SaveSettings(fileName);
}

void TConvertSession::SaveSettings(const std::string& fileName) {
    // A session that was never loaded has no section yet, so it saves under "Convert".
    if (SectionName.empty()) SectionName = "Convert";
    for (const auto& model : ModelList) model->SaveToFile(fileName, SectionName);
}

void TConvertSession::LoadFromFile(const std::string& fileName) {
    // Checked before the base load, so a missing file raises EInOutError naming the path.
    if (!FileExists(fileName)) throw EInOutError("Session file not found: " + fileName);
    TTaskSession::LoadFromFile(fileName);
    if (SectionName.empty()) SectionName = TConvertTypeOptions::GetSectionName(fileName);
    {
        // The flag is scoped to the model loop, so it is cleared before the fallback below even if
        // a load raises. Each model refreshes right after its own load.
        TSessionLoadingFlag loading;
        for (const auto& model : ModelList) {
            model->LoadFromFile(fileName, SectionName);
            model->Refresh();
        }
    }
    // A file that stores no convert type takes the type the factory maps to the file's extension.
    if (ConvertType->ConvertType.empty())
        ConvertType->ConvertType = SessionFactory().GetConvertTypeByExt(ExtractFileExt(fileName));
}

bool TConvertSession::SameAs(const TTaskSession& other) {
    const auto* o = dynamic_cast<const TConvertSession*>(&other);
    // Comparing against another session class is treated as a programming error, not as
    // "different". Otherwise sessions are equal only when they have the same number of models and
    // each pair matches by position.
    if (!o) throw EProgrammingError("Invalid class typecast: TConvertSession");
    if (ModelList.size() != o->ModelList.size()) return false;
    for (size_t i = 0; i < ModelList.size(); ++i)
        if (!ModelList[i]->SameAs(*o->ModelList[i])) return false;
    return true;
}

bool TConvertSession::IsBlank() {
    // A saved session is never blank; an unsaved one is blank when its destination set has no name
    // or its item map has no items.
    if (!FileName.empty()) return false;
    return DestSetModel->GetSetName().empty() || ItemMapModel->GetItemCount() == 0;
}

std::unique_ptr<TTaskSession> TConvertSession::NewSession() {
    return SessionFactory().NewConvertSession(*ConvertType->Clone());
}

std::string TConvertSession::GetDescription() {
    return "From : " + SourceSetModel->GetSetName() + "\r\n" + "To : " + DestSetModel->GetSetName();
}

int TConvertSession::GetItemCount() { return ItemMapModel->GetItemCount(); }

TSourceOptions* TConvertSession::CurrentSourceOptions() const { return SourceSetModel->SourceOptions(); }

TDestOptions* TConvertSession::CurrentDestOptions() const { return DestSetModel->DestOptions(); }

int64_t TConvertSession::CountItemRows() {
    TSourceOptions* source = CurrentSourceOptions();
    // Answers -1 when there is no current source; otherwise the source's own count is passed
    // through RowsSelect->RowsOf.
    return source ? RowsSelect->RowsOf(source->CountItemRows()) : -1;
}

void TConvertSession::ConfigOne(int index) {
    // The item is selected first, so CurrentSourceOptions and CurrentDestOptions below return this
    // item's options.
    ItemMapModel->ConfigItem(index);
    for (const auto& model : ModelList) TLog::Global().Debug(model->GetDescription());
    Item->ConvertTypeOptions = ConvertType;
    Item->SourceOptions = CurrentSourceOptions();
    Item->DestOptions = CurrentDestOptions();
    Item->RowsSelectOptions = RowsSelect;
    Item->MiscOptions = Misc;
    // A file source whose item is also the misc log file is refused, so the run log is not written
    // into the file being read.
    if (SessionFactory().IsFileSourceType(GetSetItemType(ConvertType->SourceType)) &&
        Misc->LogFile == CurrentSourceOptions()->GetItemName())
        throw Exception("Log File cannot set to Source Data File.");
}

// Both the item map and the convert item must agree there is data to convert.
bool TConvertSession::NeedConvertData() { return !ItemMapModel->NothingToCopy() && Item->NeedConvertData(); }

std::string TConvertSession::GetItemNote() { return ItemMapModel->GetItemNote(); }

void TConvertSession::AfterConvertOne(int index) { ItemMapModel->AfterConvertItem(index); }

void TConvertSession::CheckBeforeConvert() { ItemMapModel->CheckBeforeConvert(); }

void TConvertSession::CloseOutput() { Item->CloseOutput(); }

std::string TConvertSession::GetSourceItemShortName() { return CurrentSourceOptions()->GetItemShortName(); }

std::string TConvertSession::GetDestItemShortName() { return CurrentDestOptions()->GetItemShortName(); }

}  // namespace quorlix

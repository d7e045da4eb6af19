/*
 * Picks the wizard page or data viewer that fits a transfer's source and target types. Pages built
 * into this unit are created directly, and the others come from creator functions registered in
 * the static Creators table. An empty creator yields a TUnavailablePage that tells the user the
 * page is not available, rather than failing. A type with no page at all throws an Exception that
 * carries its type text.
 */
#include "gui/wizard/UWizardPageFactory.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/shell/UShellPlugins.h"
#include "gui/wizard/UOpenMongoCollectionDlg.h"
#include "gui/wizard/UOpenMongoQueryDlg.h"
#include "gui/wizard/USetTableDlg.h"
#include "gui/wizard/USourceMongoCollectionListDlg.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/options/UConvertMiscOptions.h"
#include "transfer/options/UConvertTypeOptions.h"

namespace quorlix {

// Each creator starts empty until one is registered, and every lookup below tests a creator before
// calling it.
TWizardPageCreators TWizardPageFactory::Creators;

namespace {

// Example: with no SimpleSummaryDlg registered, the page shows "The summary page is not available
// in this version of Quorlix yet."
std::unique_ptr<TWizardDlg> Registered(const TWizardPageCreators::TPageCreator& creator,
                                       const std::string& what) {
    if (creator) return creator();
    return std::make_unique<TUnavailablePage>(what);
}

class TUnavailableDataViewer : public TDestDataViewer {
public:
    // Used when no table viewer is registered; View hands "The data viewer" to NotAvailable.
    void View(TDestOptions&) override { NotAvailable("The data viewer"); }
};

}  // namespace

std::unique_ptr<TWizardDlg> TWizardPageFactory::NewSourceSetDlg(const TConvertTypeOptions& o) {
    // Only the collection-set source has a page; any other source type throws.
    if (o.SourceType == "MongoCollectionSet") return std::make_unique<TSourceMongoCollectionListDlg>();
    throw Exception("TQuorlixSessionObjectFactory.NewSourceSetDlg Error: " + o.GetTypeText());
}

std::unique_ptr<TWizardDlg> TWizardPageFactory::NewDestSetDlg(const TConvertTypeOptions& o) {
    if (o.DestType == "TableSet") return Registered(Creators.SelectDestDBSchemaDlg, "The target schema page");
    throw Exception("TQuorlixSessionObjectFactory.NewDestSetDlg Error: " + o.GetTypeText());
}

std::unique_ptr<TWizardDlg> TWizardPageFactory::NewOpenSourceDlg(const TConvertTypeOptions& o) {
    // The page is chosen by the item type derived from SourceType, not by SourceType itself.
    const std::string itemType = GetSetItemType(o.SourceType);
    if (itemType == "MongoCollection") return std::make_unique<TOpenMongoCollectionDlg>();
    if (itemType == "MongoQuery") return std::make_unique<TOpenMongoQueryDlg>();
    throw Exception("TQuorlixSessionObjectFactory.NewOpenSourceDlg Error: " + o.GetTypeText());
}

std::unique_ptr<TWizardDlg> TWizardPageFactory::NewSetTargetDlg(const TConvertTypeOptions& o) {
    if (GetSetItemType(o.DestType) == "Table") return std::make_unique<TSetTableDlg>();
    throw Exception("TQuorlixSessionObjectFactory.NewSetTargetDlg Error: " + o.GetTypeText());
}

std::unique_ptr<TWizardDlg> TWizardPageFactory::NewItemMapDlg() {
    return Registered(Creators.ItemMapDlg, "The item map page");
}

std::unique_ptr<TWizardDlg> TWizardPageFactory::NewSummaryDlg(const TConvertTypeOptions& o) {
    // Table, MongoCollection and Excel targets get the preview summary, and every other target
    // gets the plain one, so this never throws.
    if (o.DestType == "Table" || o.DestType == "MongoCollection" || o.DestType == "Excel")
        return Registered(Creators.PreviewSummaryDlg, "The summary page");
    return Registered(Creators.SimpleSummaryDlg, "The summary page");
}

std::unique_ptr<TWizardDlg> TWizardPageFactory::NewOutputDlg(const TConvertTypeOptions& o) {
    // IsOneToOne chooses between the two registered output pages.
    if (o.IsOneToOne()) return Registered(Creators.OutputDlg, "The output page");
    return Registered(Creators.OutputAllDlg, "The output page");
}

std::unique_ptr<TWizardDlg> TWizardPageFactory::NewOpenUrlDlg(const std::string& sourceType) {
    // Unlike the other creators, this one receives the source type.
    if (Creators.OpenUrlDlg) return Creators.OpenUrlDlg(sourceType);
    return std::make_unique<TUnavailablePage>("The open URL page");
}

std::unique_ptr<TDestDataViewer> TWizardPageFactory::NewDestDataViewer(const std::string& destType) {
    // Only table targets have a viewer: an unregistered viewer yields TUnavailableDataViewer, and
    // any other type throws.
    if (GetSetItemType(destType) == "Table") {
        if (Creators.TableDestDataViewer) return Creators.TableDestDataViewer();
        return std::make_unique<TUnavailableDataViewer>();
    }
    throw Exception("TQuorlixSessionObjectFactory.NewDestDataViewerError DestType: " + destType);
}

// ---- TUnavailablePage ---------------------------------------------------------------------------

TUnavailablePage::TUnavailablePage(const std::string& what) : TWizardDlg("UnavailablePage"), What(what) {
    auto* layout = new QVBoxLayout(WorkPanel());
    auto* label = new QLabel(QString::fromStdString(Message()), WorkPanel());
    label->setObjectName("lblNotAvailable");
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    // Next is hidden, so the wizard cannot move past this page.
    NextButton()->setVisible(false);
}

std::string TUnavailablePage::Message() const {
    return What + " is not available in this version of Quorlix yet.";
}

}  // namespace quorlix

/*
 * Builds the collection page: a combo of the database's collections, two flags and a read-only
 * preview grid. A change to any of the three controls reruns Preview unless RestorePage is loading
 * them, so a restore previews once, at its end. Every entry point calls Bind first; it fetches the
 * session's source options and their reader, so the page works on whatever source the session
 * holds at that moment. SavePage writes the controls back and then calls Refresh on the options.
 */
#include "gui/wizard/UOpenMongoCollectionDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include "db/catalog/UMongoDictionary.h"
#include "db/factory/UMongoObjectFactory.h"
#include "db/logon/UMongoCommand.h"
#include "gui/wizard/UMongoSourcePreview.h"
#include "platform/rtl/UScopeExit.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/session/UConvertSession.h"

namespace quorlix {

TOpenMongoCollectionDlg::TOpenMongoCollectionDlg() : TWizardDlg("OpenMongoCollectionDlg") {
    QWidget* work = WorkPanel();
    auto* layout = new QGridLayout(work);
    auto* label = new QLabel("Collection", work);
    label->setObjectName("lblSourceCollection");
    cbbSourceCollection = new TPickComboBox(work);
    cbbSourceCollection->setObjectName("cbbSourceCollection");
    label->setBuddy(cbbSourceCollection);
    chkComplex = new QCheckBox("Complex Data As String", work);
    chkComplex->setObjectName("chkComplex");
    chkComplex->setChecked(true);
    chkIncludeMongoID = new QCheckBox("Include MongoID(_id)", work);
    chkIncludeMongoID->setObjectName("chkIncludeMongoID");
    lblRows = new QLabel("0 rows", work);
    lblRows->setObjectName("lblRows");
    grdData = new TStringGrid(work);
    grdData->setObjectName("grdData");
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);

    layout->addWidget(label, 0, 0);
    layout->addWidget(cbbSourceCollection, 0, 1, 1, 3);
    layout->addWidget(chkComplex, 1, 1);
    layout->addWidget(chkIncludeMongoID, 1, 2);
    layout->addWidget(lblRows, 2, 0, 1, 4);
    layout->addWidget(grdData, 3, 0, 1, 4);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(3, 1);

    // Construction fails with an exception rather than dereferencing a missing factory.
    if (!gMongoObjectFactory) throw Exception("TOpenMongoCollectionDlg: no MongoDB object factory");
    Dictionary = &gMongoObjectFactory->GetDictionary();
    // The signal connections are made after this, so filling the list cannot start a preview.
    FillCollections();

    auto preview = [this] {
        if (!Restoring) Guarded([this] { Preview(); });
    };
    connect(cbbSourceCollection, &QComboBox::currentTextChanged, this, preview);
    connect(chkComplex, &QCheckBox::toggled, this, preview);
    connect(chkIncludeMongoID, &QCheckBox::toggled, this, preview);
}

void TOpenMongoCollectionDlg::FillCollections() {
    // The typed or chosen name is kept only if the new list still holds it; otherwise the text is
    // cleared, and a null list leaves an empty combo.
    const std::string current = cbbSourceCollection->Text();
    const std::unique_ptr<TStringList> names = Dictionary->GetCollectionNames();
    // While the blocker lives, the item and text changes emit no currentTextChanged, so no preview
    // runs.
    const QSignalBlocker block(cbbSourceCollection);
    cbbSourceCollection->SetItems(names ? names->Lines() : std::vector<std::string>());
    cbbSourceCollection->SetText(names && names->IndexOf(current) >= 0 ? current : std::string());
    AdjustDropDownWidth(cbbSourceCollection);
}

void TOpenMongoCollectionDlg::Bind() {
    // Throws when there is no session or when the session's source options are not MongoDB
    // collection options.
    if (!Session) throw Exception(ClassName() + ": no session");
    SourceOptions = dynamic_cast<TMongoCollectionSourceOptions*>(Session->SourceSet().SourceOptions());
    if (!SourceOptions) throw Exception(ClassName() + ": the session's source is no MongoDB collection");
    Reader = SourceOptions->MongoReader();
}

void TOpenMongoCollectionDlg::InitPage() { Bind(); }

void TOpenMongoCollectionDlg::RestorePage() {
    Bind();
    {
        // While Restoring is set, the three control changes skip their preview handler.
        TRestoreOnExit restoring(Restoring, true);
        cbbSourceCollection->SetText(SourceOptions->SourceCollection);
        chkComplex->setChecked(SourceOptions->UseComplexData);
        chkIncludeMongoID->setChecked(SourceOptions->IncludeMongoID);
    }
    // Called directly rather than through the signal handlers, so an error here propagates to the
    // caller of RestorePage.
    Preview();
}

void TOpenMongoCollectionDlg::SavePage() {
    Bind();
    SourceOptions->SetSourceCollection(cbbSourceCollection->Text());
    SourceOptions->UseComplexData = chkComplex->isChecked();
    SourceOptions->IncludeMongoID = chkIncludeMongoID->isChecked();
    SourceOptions->Refresh();
}

void TOpenMongoCollectionDlg::Preview() {
    const std::string collection = cbbSourceCollection->Text();
    // An empty name or a missing session returns before Bind, leaving the grid and label showing
    // the last preview.
    if (collection.empty() || !Session) return;
    Bind();
    // The name goes into the command as a JSON string: no name can add members to it.
    PreviewMongoCommand(*this, *Reader, "{\"find\":" + MongoJsonString(collection) + "}",
                        chkComplex->isChecked(), chkIncludeMongoID->isChecked(), *grdData, *lblRows);
}

void TOpenMongoCollectionDlg::NextButtonClicked() {
    // Only emptiness is checked; a typed name that is not in the list still goes on.
    if (cbbSourceCollection->Text().empty()) {
        ShowMessage("choice or input collection name", this);
        SafeSetFocus(cbbSourceCollection);
        return;
    }
    NextClick();
}

}  // namespace quorlix

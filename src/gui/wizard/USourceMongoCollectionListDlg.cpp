/*
 * Lets the user tick which collections of the MongoDB source database a session copies. The
 * constructor lists every collection from the MongoDB factory's dictionary with every row ticked.
 * Each page method first calls Bind, which takes the source set, its choice and its collection
 * source from the session and throws when the source is not a MongoDB collection set. RestorePage
 * refills the grid with only the saved choice ticked and reports chosen names the database no
 * longer lists. SavePage writes the ticked names and both check boxes into the choice and the
 * collection source, and Next refuses to go on while no row is ticked.
 */
#include "gui/wizard/USourceMongoCollectionListDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>

#include "db/catalog/UMongoDictionary.h"
#include "db/factory/UMongoObjectFactory.h"
#include "gui/wizard/UFieldsMapGrid.h"
#include "platform/rtl/UStringList.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UFormUtil.h"
#include "platform/ui/UMessageBox.h"
#include "platform/ui/UStringGrid.h"
#include "transfer/options/UMongoCollectionSourceOptions.h"
#include "transfer/options/UMongoCollectionsChoiceOptions.h"
#include "transfer/options/USourceSetOptions.h"
#include "transfer/session/UConvertSession.h"

namespace quorlix {

TSourceMongoCollectionListDlg::TSourceMongoCollectionListDlg() : TWizardDlg("SourceMongoCollectionListDlg") {
    QWidget* work = WorkPanel();
    auto* layout = new QGridLayout(work);
    grdCollectionList = new TStringGrid(work);
    grdCollectionList->setObjectName("grdCollectionList");
    grdCollectionList->SetColumns({TGridColumn("Include", TGridColumnKind::CheckBox, false, true, 60),
                                   TGridColumn("Collection", TGridColumnKind::Text, true, true, 300)});
    grdCollectionList->horizontalHeader()->setStretchLastSection(true);
    btnSelectAll = new QPushButton("Select All", work);
    btnSelectAll->setObjectName("btnSelectAll");
    btnSelectAll->setAutoDefault(false);
    btnSelectNone = new QPushButton("Select None", work);
    btnSelectNone->setObjectName("btnSelectNone");
    btnSelectNone->setAutoDefault(false);
    chkComplex = new QCheckBox("Complex Data As String", work);
    chkComplex->setObjectName("chkComplex");
    chkComplex->setChecked(true);
    chkIncludeMongoID = new QCheckBox("Include MongoID(_id)", work);
    chkIncludeMongoID->setObjectName("chkIncludeMongoID");
    layout->addWidget(grdCollectionList, 0, 0);
    auto* selectRow = new QHBoxLayout;
    selectRow->addWidget(btnSelectAll);
    selectRow->addWidget(btnSelectNone);
    selectRow->addStretch(1);
    layout->addLayout(selectRow, 1, 0);
    auto* flagsRow = new QHBoxLayout;
    flagsRow->addWidget(chkComplex);
    flagsRow->addWidget(chkIncludeMongoID);
    flagsRow->addStretch(1);
    layout->addLayout(flagsRow, 2, 0);
    layout->setRowStretch(0, 1);
    BackButton()->setVisible(false);

    connect(btnSelectAll, &QPushButton::clicked, this,
            [this] { Guarded([this] { CheckAllRows(*grdCollectionList, colInclude); }); });
    connect(btnSelectNone, &QPushButton::clicked, this,
            [this] { Guarded([this] { UncheckAllRows(*grdCollectionList, colInclude); }); });

    // The factory is checked only after the widgets exist. Dictionary is kept for every later
    // FillGrid, which reads the collection names afresh each time.
    if (!gMongoObjectFactory) throw Exception("TSourceMongoCollectionListDlg: no MongoDB object factory");
    Dictionary = &gMongoObjectFactory->GetDictionary();
    // First fill: every collection is ticked, and the returned list is empty because no choice is
    // consulted.
    FillGrid(false);
}

// Row 0 is left for the titles, so n names take n + 1 rows and name i goes to row i + 1. Columns
// are likewise the enum value plus one.
std::vector<std::string> TSourceMongoCollectionListDlg::FillGrid(bool tickChosenOnly) {
    const std::unique_ptr<TStringList> names = Dictionary->GetCollectionNames();
    // A null name list counts as an empty database, and the grid keeps only its title row.
    const int count = names ? static_cast<int>(names->Count()) : 0;
    grdCollectionList->SetRowCount(count + 1);
    // One flag per chosen item, marking each chosen name the database still lists. It has size 0
    // on a plain fill, so nothing can be reported gone then.
    std::vector<bool> found(tickChosenOnly ? ChoiceOptions->GetItems().Count() : 0, false);
    for (int i = 0; i < count; ++i) {
        const std::string& name = (*names)[static_cast<size_t>(i)];
        bool ticked = true;
        // Example: a choice of a, b and c with a database of a, c and d gives a ticked, c ticked,
        // d unticked, and b is returned as gone.
        if (tickChosenOnly) {
            const int chosen = ChoiceOptions->IndexOfItem(name);
            ticked = chosen >= 0;
            if (ticked) found[static_cast<size_t>(chosen)] = true;
        }
        grdCollectionList->SetCells(colInclude + 1, i + 1, ticked ? "1" : "0");
        grdCollectionList->SetCells(colCollection + 1, i + 1, name);
    }
    // Each chosen item that no database name matched, in the order of the choice.
    std::vector<std::string> gone;
    for (size_t i = 0; i < found.size(); ++i)
        if (!found[i]) gone.push_back(ChoiceOptions->GetItems()[i]);
    return gone;
}

// Example: gone a and b with database " db " gives: The collections "a", "b" chosen in the session
// do not exist in the MongoDB database "db" …, with the plural verbs. A single name switches every
// verb and pronoun to the singular.
std::string GoneCollectionsText(const std::vector<std::string>& gone, const std::string& database) {
    if (gone.empty()) return "";
    std::string names;
    for (size_t i = 0; i < gone.size(); ++i) names += (i ? ", \"" : "\"") + gone[i] + "\"";
    const bool one = gone.size() == 1;
    return std::string(one ? "The collection " : "The collections ") + names + " chosen in the session " +
           (one ? "does" : "do") + " not exist in the MongoDB database \"" + Trim(database) +
           "\" (renamed or dropped since): " + (one ? "it is" : "they are") +
           " left out. Tick the collections to copy under the names they have now.";
}

void TSourceMongoCollectionListDlg::Bind() {
    // Runs at the start of each page method so the pointers follow the session as it is now. Both
    // casts must succeed, otherwise the page throws instead of editing a source of another kind.
    if (!Session) throw Exception(ClassName() + ": no session");
    SetOptions = dynamic_cast<TNItemSourceSetOptions*>(&Session->SourceSet());
    ChoiceOptions =
        SetOptions ? dynamic_cast<TMongoCollectionsChoiceOptions*>(SetOptions->ChoiceOptions()) : nullptr;
    SourceOptions =
        SetOptions ? dynamic_cast<TMongoCollectionSourceOptions*>(SetOptions->SourceOptions()) : nullptr;
    if (!ChoiceOptions || !SourceOptions)
        throw Exception(ClassName() + ": the session's source is no set of MongoDB collections");
}

// The grid keeps what the constructor listed, with every collection ticked.
void TSourceMongoCollectionListDlg::InitPage() { Bind(); }

void TSourceMongoCollectionListDlg::RestorePage() {
    Bind();
    // Names missing from the database get no row, so the next SavePage drops them from the choice.
    const std::vector<std::string> gone = FillGrid(true);
    chkComplex->setChecked(ChoiceOptions->UseComplexData);
    chkIncludeMongoID->setChecked(ChoiceOptions->IncludeMongoID);
    if (!gone.empty()) ShowMessage(GoneCollectionsText(gone, ChoiceOptions->GetSetName()), this);
}

void TSourceMongoCollectionListDlg::SavePage() {
    Bind();
    TStringList chosen;
    // Rows 1 to RowCount - 1 hold the collections; row 0 is the title row.
    const int rows = grdCollectionList->RowCount() - 1;
    for (int row = 1; row <= rows; ++row)
        if (grdCollectionList->Cells(colInclude + 1, row) == "1")
            chosen.Add(grdCollectionList->Cells(colCollection + 1, row));
    ChoiceOptions->Collections().SetItems(chosen);
    // True only when every listed row is ticked, e.g. 4 of 4. An empty database, 0 of 0, also
    // counts as all.
    ChoiceOptions->IncludeAllSourceCollections = static_cast<int>(chosen.Count()) == rows;
    ChoiceOptions->UseComplexData = chkComplex->isChecked();
    ChoiceOptions->IncludeMongoID = chkIncludeMongoID->isChecked();
    // The choice holds the new list and its set is refreshed before the collection source reads
    // the first chosen name from it.
    SetOptions->Refresh();

    SourceOptions->SetSourceCollection(ChoiceOptions->GetFirstItemName());
    SourceOptions->UseComplexData = chkComplex->isChecked();
    SourceOptions->IncludeMongoID = chkIncludeMongoID->isChecked();
    SourceOptions->Refresh();
}

void TSourceMongoCollectionListDlg::NextButtonClicked() {
    bool any = false;
    // Starts after the title row and stops at the first ticked row.
    for (int row = 1; row < grdCollectionList->RowCount() && !any; ++row)
        any = grdCollectionList->Cells(colInclude + 1, row) == "1";
    if (!any) {
        ShowMessage("please select collections", this);
        SafeSetFocus(grdCollectionList);
        return;
    }
    NextClick();
}

}  // namespace quorlix

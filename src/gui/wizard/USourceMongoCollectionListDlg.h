#pragma once
// TSourceMongoCollectionListDlg, the "Open Source Set" page of the two collection-set kinds: ticks
// collections of the MongoDB source database. It edits the session's collection choice
// (TMongoCollectionsChoiceOptions) and points the set's collection source at the first choice.
#include <string>

#include "gui/wizard/UWizardDlg.h"

class QCheckBox;
class QPushButton;

namespace quorlix {

class TMongoCollectionSourceOptions;
class TMongoCollectionsChoiceOptions;
class TMongoDictionary;
class TNItemSourceSetOptions;
class TStringGrid;

class TSourceMongoCollectionListDlg : public TWizardDlg {
    Q_OBJECT
public:
    enum { colInclude = 0, colCollection };

    // Lists every collection of the current database, all ticked.
    TSourceMongoCollectionListDlg();

    std::string ClassName() const override { return "TSourceMongoCollectionListDlg"; }
    void InitPage() override;
    // Lists the collections again, ticked where chosen; a chosen name the database no longer has
    // is not shown and goes with the next save.
    void RestorePage() override;
    void SavePage() override;

    // Not owned; bound from the session.
    TMongoDictionary* Dictionary = nullptr;
    TNItemSourceSetOptions* SetOptions = nullptr;
    TMongoCollectionsChoiceOptions* ChoiceOptions = nullptr;
    TMongoCollectionSourceOptions* SourceOptions = nullptr;

protected:
    void NextButtonClicked() override;
    std::string HelpTopic() const override { return "help/open-collections.html"; }

private:
    void Bind();
    void FillGrid(bool tickChosenOnly);

    TStringGrid* grdCollectionList;
    QPushButton* btnSelectAll;
    QPushButton* btnSelectNone;
    QCheckBox* chkComplex;
    QCheckBox* chkIncludeMongoID;
};

}  // namespace quorlix

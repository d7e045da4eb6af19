#pragma once
// TSourceMongoCollectionListDlg, the "Open Source Set" page of the two collection-set kinds: ticks
// collections of the MongoDB source database. It edits the session's collection choice
// (TMongoCollectionsChoiceOptions) and points the set's collection source at the first choice.
#include <string>
#include <vector>

#include "gui/wizard/UWizardDlg.h"

class QCheckBox;
class QPushButton;

namespace quorlix {

class TMongoCollectionSourceOptions;
class TMongoCollectionsChoiceOptions;
class TMongoDictionary;
class TNItemSourceSetOptions;
class TStringGrid;

// The message of a reopened session that names the chosen collections the database of the given
// name no longer has; empty for none.
std::string GoneCollectionsText(const std::vector<std::string>& gone, const std::string& database);

class TSourceMongoCollectionListDlg : public TWizardDlg {
    Q_OBJECT
public:
    enum { colInclude = 0, colCollection };

    // Lists every collection of the current database, all ticked.
    TSourceMongoCollectionListDlg();

    std::string ClassName() const override { return "TSourceMongoCollectionListDlg"; }
    void InitPage() override;
    // Lists the collections again, ticked where chosen; a chosen name the database no longer has
    // (renamed or dropped since the session was saved) is not shown, is named in a message box
    // (GoneCollectionsText) and goes with the next save.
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
    // Lists the database's collections, all ticked or (tickChosenOnly) those of the choice; returns
    // the chosen names the database does not have.
    std::vector<std::string> FillGrid(bool tickChosenOnly);

    TStringGrid* grdCollectionList;
    QPushButton* btnSelectAll;
    QPushButton* btnSelectNone;
    QCheckBox* chkComplex;
    QCheckBox* chkIncludeMongoID;
};

}  // namespace quorlix

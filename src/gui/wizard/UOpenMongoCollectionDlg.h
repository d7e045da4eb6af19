#pragma once
// TOpenMongoCollectionDlg, the "Open Source" page of "Collection To Table": picks one collection of
// the MongoDB source database and previews its first ten documents. It edits the session's
// MongoDB collection source options (collection, "Complex Data As String", "Include MongoID(_id)").
#include <string>

#include "gui/wizard/UWizardDlg.h"

class QCheckBox;
class QLabel;

namespace quorlix {

class TMongoCollectionSourceOptions;
class TMongoDictionary;
class TMongoReader;
class TPickComboBox;
class TStringGrid;

class TOpenMongoCollectionDlg : public TWizardDlg {
    Q_OBJECT
public:
    // Reads the collections of the current MongoDB database.
    TOpenMongoCollectionDlg();

    std::string ClassName() const override { return "TOpenMongoCollectionDlg"; }
    // Binds the options; the controls keep what they show.
    void InitPage() override;
    void RestorePage() override;
    void SavePage() override;

    // Not owned; bound from the session by InitPage, RestorePage and SavePage.
    TMongoCollectionSourceOptions* SourceOptions = nullptr;
    TMongoReader* Reader = nullptr;
    TMongoDictionary* Dictionary = nullptr;  // taken at construction

    void Preview();

protected:
    void NextButtonClicked() override;
    std::string HelpTopic() const override { return "help/open-collection.html"; }

private:
    void Bind();
    void FillCollections();

    TPickComboBox* cbbSourceCollection;
    QCheckBox* chkComplex;
    QCheckBox* chkIncludeMongoID;
    QLabel* lblRows;
    TStringGrid* grdData;
    bool Restoring = false;
};

}  // namespace quorlix

#pragma once
// The "Summary" step: what the session will do and the run settings (rows to convert, rows to
// skip, errors to allow, the log file). TPreviewSummaryDlg serves the table, collection and sheet
// destinations and shows the first source rows under their target column names;
// TSimpleSummaryDlg serves the others. Next asks "Start Converting?" and leads to the output page.
#include <string>

#include "gui/wizard/UWizardDlg.h"

class QLabel;

namespace quorlix {

class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TDestOptions;
class TFileNameEdit;
class TMemo;
class TPickComboBox;
class TSourceOptions;
class TSpinEdit;
class TStringGrid;

class TSummaryDlgBase : public TWizardDlg {
    Q_OBJECT
public:
    // Binds; the first fill shows the run settings the session's models hold.
    void InitPage() override;
    void RestorePage() override;
    void SavePage() override;

    // Not owned; bound from the session.
    TSourceOptions* SourceOptions = nullptr;
    TDestOptions* DestOptions = nullptr;
    TConvertRowsSelectOptions* RowsSelectOptions = nullptr;
    TConvertMiscOptions* MiscOptions = nullptr;

    // The configuration folder + today as "yyyymmdd" + ".log".
    static std::string DefaultLogFileName();

protected:
    TSummaryDlgBase(const std::string& objectName, bool preview);
    void Bind();
    // The models' row selection, error limit and log file into the controls; an empty rows type
    // leaves the box as it is unless emptyRowsTypeToo.
    void ShowRunSettings(bool emptyRowsTypeToo);
    virtual void BuildPreview() {}
    void NextButtonClicked() override;
    // The three file-name clashes; false with the message shown.
    bool CheckFileNames();
    void UpdateRowsVisibility();

    bool Preview;
    QLabel* lbl1;
    TMemo* memSummary;
    QLabel* lblPreview = nullptr;
    TStringGrid* grdPreview = nullptr;
    QLabel* lbl2;
    TPickComboBox* cbbConvertRows;
    TSpinEdit* edtConvertRows;
    QLabel* lblSkipRows;
    TSpinEdit* edtSkipRows;
    QLabel* lblErrorsToAllow;
    TSpinEdit* edtErrorsToAllow;
    QLabel* Label1;
    TFileNameEdit* edtLogFile;
};

class TPreviewSummaryDlg : public TSummaryDlgBase {
    Q_OBJECT
public:
    TPreviewSummaryDlg();
    std::string ClassName() const override { return "TPreviewSummaryDlg"; }

protected:
    void BuildPreview() override;
    std::string HelpTopic() const override { return "help/summary-preview.html"; }

private:
    void WidenColumn(int column, const std::string& text);
};

class TSimpleSummaryDlg : public TSummaryDlgBase {
    Q_OBJECT
public:
    TSimpleSummaryDlg();
    std::string ClassName() const override { return "TSimpleSummaryDlg"; }

protected:
    std::string HelpTopic() const override { return "help/summary-no-preview.html"; }
};

}  // namespace quorlix

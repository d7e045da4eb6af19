#pragma once
// The wizard pages and the destination data viewer of the session kinds, by convert type: the
// window half of the product's session object factory (the option models are made by
// TQuorlixSessionObjectFactory below gui). Each creator raises an Exception whose text names the
// creator and the value it did not know; none returns nothing.
//
// The pages of the later steps (target schema, item map, summaries, output, URL) and the data
// viewer are made through creators that their window folders register (TWizardPageCreators);
// until one is registered, its step shows a page that says it is not available yet, so the
// wizard runs up to that step and no further.
#include <functional>
#include <memory>
#include <string>

#include "gui/wizard/UWizardDlg.h"

namespace quorlix {

class TConvertTypeOptions;
class TDestOptions;

// Shows the rows a transfer wrote to its destination.
class TDestDataViewer {
public:
    virtual ~TDestDataViewer() = default;
    virtual void View(TDestOptions& destOptions) = 0;
};

struct TWizardPageCreators {
    using TPageCreator = std::function<std::unique_ptr<TWizardDlg>()>;
    TPageCreator SelectDestDBSchemaDlg;  // "Set Target Set"
    TPageCreator ItemMapDlg;             // "Map Items"
    TPageCreator PreviewSummaryDlg;      // "Summary" of table, collection and sheet destinations
    TPageCreator SimpleSummaryDlg;       // "Summary" of the others
    TPageCreator OutputDlg;              // "Convert Data" of the one-to-one kinds
    TPageCreator OutputAllDlg;           // "Convert Data" of the kinds with several items
    // "Open Url"; given the source type.
    std::function<std::unique_ptr<TWizardDlg>(const std::string& sourceType)> OpenUrlDlg;
    std::function<std::unique_ptr<TDestDataViewer>()> TableDestDataViewer;
};

class TWizardPageFactory {
public:
    // Registered by the window folders of the later pages (RegisterWindows); Reset forgets them.
    static TWizardPageCreators Creators;
    static void Reset() { Creators = {}; }

    // SourceType "MongoCollectionSet": the collection list page.
    static std::unique_ptr<TWizardDlg> NewSourceSetDlg(const TConvertTypeOptions& convertTypeOptions);
    // DestType "TableSet": the target schema page.
    static std::unique_ptr<TWizardDlg> NewDestSetDlg(const TConvertTypeOptions& convertTypeOptions);
    // Item type of SourceType "MongoCollection" / "MongoQuery": the collection / query page.
    static std::unique_ptr<TWizardDlg> NewOpenSourceDlg(const TConvertTypeOptions& convertTypeOptions);
    // Item type of DestType "Table": the set-target-table page.
    static std::unique_ptr<TWizardDlg> NewSetTargetDlg(const TConvertTypeOptions& convertTypeOptions);
    static std::unique_ptr<TWizardDlg> NewItemMapDlg();
    // The preview summary for DestType "Table", "MongoCollection" and "Excel", else the simple one.
    static std::unique_ptr<TWizardDlg> NewSummaryDlg(const TConvertTypeOptions& convertTypeOptions);
    // The single-item output page for the one-to-one kinds, else the page over all items.
    static std::unique_ptr<TWizardDlg> NewOutputDlg(const TConvertTypeOptions& convertTypeOptions);
    static std::unique_ptr<TWizardDlg> NewOpenUrlDlg(const std::string& sourceType);
    // Item type of DestType "Table": the table viewer.
    static std::unique_ptr<TDestDataViewer> NewDestDataViewer(const std::string& destType);
};

// The stand-in of a step whose page is not in this version yet: it says so; Back and Cancel work,
// there is no Next.
class TUnavailablePage : public TWizardDlg {
    Q_OBJECT
public:
    // what: the step's name as the message shows it ("The summary page").
    explicit TUnavailablePage(const std::string& what);
    std::string ClassName() const override { return "TUnavailablePage"; }
    void InitPage() override {}
    void RestorePage() override {}
    void SavePage() override {}
    std::string Message() const;

private:
    std::string What;
};

}  // namespace quorlix

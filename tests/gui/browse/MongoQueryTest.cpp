// The MongoDB query window against the MongoDB test server: find, aggregate and count commands,
// nested documents as JSON and as columns, the preview of the "Result" page, errors, and ".mq"
// command files.
#include <Qsci/qsciscintilla.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

#include "BrowseTestEnv.h"
#include "db/factory/UMongoObjectFactory.h"
#include "gui/browse/UMongoQueryForm.h"
#include "gui/browse/UQueryEditor.h"
#include "platform/dac/UUniQuery.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UDataSetModel.h"

namespace quorlix {
namespace {

class MongoQuery : public test::TBrowseTest {
protected:
    void SetUp() override {
        test::TBrowseTest::SetUp();
        QX_REQUIRE_SERVICE("MONGO");
        MongoDb = test::UniqueName("mq");
        test::LogonMongoSource(MongoDb);
    }
    void Insert(const std::string& collection, int count) {
        std::string docs;
        for (int i = 1; i <= count; ++i)
            docs += std::string(i > 1 ? "," : "") + "{\"_id\":" + IntToStr(i) + ",\"name\":\"n" +
                    IntToStr(i) + "\",\"address\":{\"city\":\"c" + IntToStr(i) +
                    "\",\"zip\":" + IntToStr(1000 + i) + "}}";
        Mongo("{\"insert\":\"" + collection + "\",\"documents\":[" + docs + "]}");
    }
    TMongoQueryForm& Page() {
        MongoPages().OpenQueryForm("Source MongoDB:");
        EXPECT_NE(MongoPages().LastForm, nullptr);
        return *MongoPages().LastForm;
    }
    void Run(TMongoQueryForm& f, const std::string& command) {
        SetEditorText(f.edtQuery, command);
        f.actRunQuery->trigger();
    }
    static std::vector<std::string> Lines(const QPlainTextEdit* memo) {
        std::vector<std::string> r;
        for (const QString& l : memo->toPlainText().split('\n')) r.push_back(l.toStdString());
        return r;
    }
    std::vector<std::string> Titles(TMongoQueryForm& f) {
        std::vector<std::string> r;
        for (int c = 0; c < f.Model->columnCount(); ++c)
            if (!f.grdData->isColumnHidden(c))
                r.push_back(f.Model->headerData(c, Qt::Horizontal).toString().toStdString());
        return r;
    }
};

TEST_F(MongoQuery, AFindShowsItsDocumentsInTheGridAndAsJson) {
    Insert("five", 5);
    TMongoQueryForm& f = Page();
    EXPECT_EQ(Pages->tabText(0).toStdString(), "Source MongoDB: Query");
    Run(f, "{\"find\":\"five\"}");
    EXPECT_EQ(f.pgcResult->currentWidget(), f.tsGrid);
    EXPECT_EQ(f.Model->rowCount(), 5);
    EXPECT_EQ(Titles(f), (std::vector<std::string>{"_id", "name", "address"}));
    EXPECT_EQ(f.Model->DisplayText(0, 2).toStdString().find("\"city\" : \"c1\""), 2u)
        << f.Model->DisplayText(0, 2).toStdString();
    std::vector<std::string> preview = Lines(f.memJson);
    ASSERT_EQ(preview.size(), 5u);
    EXPECT_NE(preview[0].find("\"address\" : { \"city\" : \"c1\", \"zip\" : 1001 }"), std::string::npos)
        << preview[0];
    EXPECT_EQ(f.StatusText().rfind("5 record(s) in ", 0), 0u) << f.StatusText();

    // Object As Columns: the embedded document's fields are columns titled by their own names.
    f.tbObjectAsColumns->click();
    f.actRunQuery->trigger();
    EXPECT_EQ(Titles(f), (std::vector<std::string>{"_id", "name", "city", "zip"}));
    EXPECT_EQ(f.Model->DisplayText(4, 2).toStdString(), "c5");
}

TEST_F(MongoQuery, ThirtyDocumentsPreviewTheirFirstTwentyAndAFilterReportsTheRowsFetched) {
    Insert("thirty", 30);
    TMongoQueryForm& f = Page();
    Run(f, "{\"find\":\"thirty\"}");
    std::vector<std::string> preview = Lines(f.memJson);
    ASSERT_EQ(preview.size(), 21u);
    EXPECT_EQ(preview[0], "First 20 lines:");
    EXPECT_EQ(f.StatusText().rfind("30 record(s) in ", 0), 0u) << f.StatusText();
    Run(f, "{\"find\":\"thirty\",\"filter\":{\"_id\":{\"$gt\":25}}}");
    EXPECT_EQ(f.Model->rowCount(), 5);
    EXPECT_EQ(f.StatusText().rfind("first 5 record(s) in ", 0), 0u) << f.StatusText();
}

TEST_F(MongoQuery, CountAndErrorsShowOnTheResultPageAnAggregatesRowsOnTheGrid) {
    Insert("agg", 4);
    TMongoQueryForm& f = Page();
    Run(f, "{\"count\":\"agg\"}");
    EXPECT_EQ(f.pgcResult->currentWidget(), f.tsJson);
    const std::string reply = f.memJson->toPlainText().toStdString();
    EXPECT_NE(reply.find("\"n\" : 4"), std::string::npos) << reply;
    EXPECT_EQ(f.StatusText().rfind("Executed, ", 0), 0u);

    Run(f,
        "{\"aggregate\":\"agg\",\"pipeline\":[{\"$match\":{\"_id\":{\"$lte\":2}}},{\"$project\":{\"city\":\"$"
        "address.city\"}}],\"cursor\":{}}");
    EXPECT_EQ(f.pgcResult->currentWidget(), f.tsGrid);  // where its rows are
    EXPECT_EQ(f.StatusText().rfind("Executed, ", 0), 0u);
    EXPECT_EQ(f.Model->rowCount(), 2);
    std::vector<std::string> titles = Titles(f);
    std::sort(titles.begin(), titles.end());  // in the order the server writes the fields
    EXPECT_EQ(titles, (std::vector<std::string>{"_id", "city"}));

    Run(f, "{\"find\": oops}");
    EXPECT_EQ(f.pgcResult->currentWidget(), f.tsJson);
    EXPECT_EQ(f.memJson->toPlainText().toStdString().rfind("Error: ", 0), 0u)
        << f.memJson->toPlainText().toStdString();
    // A long message wraps instead of running off the page; documents keep their lines.
    EXPECT_EQ(f.memJson->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    Run(f, "{\"find\":\"agg\"}");
    EXPECT_EQ(f.memJson->lineWrapMode(), QPlainTextEdit::NoWrap);
    Run(f, "{\"find\":\"agg\",\"filter\":{\"$bogus\":1}}");
    EXPECT_EQ(f.memJson->toPlainText().toStdString().rfind("Error: ", 0), 0u);
}

// A parse error names the line and column of the command as it stands in the editor: an operator's
// "$" and blanks around the command shift nothing.
TEST_F(MongoQuery, ParseErrorsPointWhereTheEditorHoldsTheFault) {
    struct TCase {
        const char* Command;
        const char* Where;
    };
    const TCase cases[] = {
        {R"({"find":"mixed","filter":{"n":{"$gt":}}})", "line 1, column 38"},
        {R"({"find":"mixed","filter":{"n":{"gt":}}})", "line 1, column 37"},
        {R"({"find":"mixed","filter":{"$and":[{"$or":[]},{"n":{"$in":[1,}}]}})", "line 1, column 61"},
        {"\n  {\"find\":\"mixed\",\n   \"filter\":{\"$x\":}}", "line 3, column 19"},
    };
    TMongoQueryForm& f = Page();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        Run(f, c.Command);
        const std::string shown = f.memJson->toPlainText().toStdString();
        EXPECT_EQ(shown.rfind("Error: ", 0), 0u) << shown;
        EXPECT_NE(shown.find(c.Where), std::string::npos) << shown;
    }
}

TEST_F(MongoQuery, CommandFilesAreSavedAndLoaded) {
    TMongoQueryForm& f = Page();
    f.tbSave->click();  // an empty editor saves nothing
    EXPECT_TRUE(Messages().empty());
    SetEditorText(f.edtQuery, "{\"find\":\"x\",\n \"limit\":2}");
    const std::string file = Dir.File("cmd");
    WhenModal([&](QWidget* modal) {
        auto* d = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file));
        static_cast<QDialog*>(d)->accept();
    });
    f.tbSave->click();
    EXPECT_EQ(LastMessage(), "Mongo Query File \"" + file + ".mq\" Saved");
    EXPECT_EQ(test::ReadWholeFile(file + ".mq"), "{\"find\":\"x\",\r\n \"limit\":2}\r\n");
    f.actClear->trigger();
    EXPECT_EQ(f.CommandText(), "");
    WhenModal([&](QWidget* modal) {
        auto* d = qobject_cast<QFileDialog*>(modal);
        ASSERT_NE(d, nullptr);
        d->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(file + ".mq"));
        static_cast<QDialog*>(d)->accept();
    });
    f.tbLoad->click();
    EXPECT_EQ(f.CommandText(), "{\"find\":\"x\",\n \"limit\":2}\n");
}

}  // namespace
}  // namespace quorlix

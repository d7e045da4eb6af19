// The step tree: where its boxes go, which values its index takes, what a click does.
#include <gtest/gtest.h>

#include <QTest>

#include "gui/wizard/UWizardTree.h"

namespace quorlix {
namespace {

TEST(WizardTree, OuterStepsAtTheMarginInnerStepsIndented) {
    TWizardTree tree;
    EXPECT_EQ(tree.Items(), (std::vector<std::string>{"Start", "First Page", "Second Page", "Finish"}));
    // Box top: margin + gap + i * (2 gaps + height); first and last at margin + gap.
    EXPECT_EQ(tree.BoxRect(0), QRect(8, 12, 16, 17));
    EXPECT_EQ(tree.BoxRect(1), QRect(28, 12 + 33, 16, 17));
    EXPECT_EQ(tree.BoxRect(2), QRect(28, 12 + 66, 16, 17));
    EXPECT_EQ(tree.BoxRect(3), QRect(8, 12 + 99, 16, 17));

    tree.SetItems({"Open Source", "Convert Data"});
    EXPECT_EQ(tree.BoxRect(0).x(), 8);
    EXPECT_EQ(tree.BoxRect(1).x(), 8);
}

TEST(WizardTree, IndexOutsideTheItemsIsIgnoredAndVersionIsFixed) {
    TWizardTree tree;
    tree.SetItemIndex(2);
    tree.SetItemIndex(4);  // the item count
    EXPECT_EQ(tree.ItemIndex(), 2);
    tree.SetItemIndex(-2);
    EXPECT_EQ(tree.ItemIndex(), 2);
    tree.SetItemIndex(-1);
    EXPECT_EQ(tree.ItemIndex(), -1);
    tree.SetVersion("2.0");
    EXPECT_EQ(tree.Version(), "1.0");
}

TEST(WizardTree, ClickMovesTheHighlightUnlessRefused) {
    TWizardTree tree;
    tree.resize(160, 200);
    int changes = 0;
    bool allow = false;
    tree.OnChanging = [&](TWizardTree&, int index, bool& ok) {
        EXPECT_EQ(index, 2);
        ok = allow;
    };
    tree.OnChange = [&](TWizardTree&) { ++changes; };
    const QPoint onBox2 = tree.BoxRect(2).center();
    QTest::mouseClick(&tree, Qt::LeftButton, Qt::NoModifier, onBox2);
    EXPECT_EQ(tree.ItemIndex(), 0);
    allow = true;
    QTest::mouseClick(&tree, Qt::LeftButton, Qt::NoModifier, onBox2);
    EXPECT_EQ(tree.ItemIndex(), 2);
    EXPECT_EQ(changes, 1);
    QTest::mouseClick(&tree, Qt::LeftButton, Qt::NoModifier, QPoint(150, 190));  // on no step
    EXPECT_EQ(tree.ItemIndex(), 2);
}

}  // namespace
}  // namespace quorlix

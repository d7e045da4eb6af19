#include "gui/shell/UAboutBoxDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/UAppConfig.h"
#include "app/UProductInfo.h"
#include "app/USystemUtils.h"
#include "gui/shell/UShellLinks.h"
#include "platform/rtl/UDateUtils.h"
#include "platform/rtl/USysUtils.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"

namespace quorlix {

namespace {
// Labels get an object name to be found by and show their text as plain text, so a '<' in a header
// or notice is shown, not read as markup.
QLabel* NamedLabel(QWidget* parent, const std::string& text, const char* name) {
    auto* l = new QLabel(QString::fromStdString(text), parent);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A panel whose background is filled with a fixed window color, set in this frame's own palette
// only.
QFrame* CreamFrame(QWidget* parent, const char* name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xf0));
    frame->setPalette(pal);
    return frame;
}
}  // namespace

TAboutBoxDialog::TAboutBoxDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBoxDialog");
    setWindowTitle("About");
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setObjectName("pnlAbout");
    panel->setFrameShape(QFrame::StyledPanel);
    outer->addWidget(panel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    auto* icon = new QLabel(panel);
    icon->setObjectName("imgIcon");
    // A 64 by 64 picture of the application icon, kept at the top of its rows.
    icon->setPixmap(AppIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);
    // The icon spans rows 0 to 3 of column 0; the texts sit in columns 1 and 2.
    grid->addWidget(icon, 0, 0, 4, 1);

    lblProduct = NamedLabel(panel, std::string(kProductName) + " (" + GetAppArchName() + ")", "lblProduct");
    QFont f = lblProduct->font();
    f.setBold(true);
    // The product name is bold and 1.3 times the font size: a 9-point font becomes 11.7 points.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    lblProduct->setFont(f);
    lblVersion = NamedLabel(panel,
                            Format("Version %s.%s (Release %s Build %s)", kVersionMajor, kVersionMinor,
                                   kVersionRelease, kVersionBuild),
                            "lblVersion");
    // The end year is the year of Now when the box opens.
    lblCopyright = NamedLabel(panel,
                              "Copyright (C) 2014-" + FormatDateTime("yyyy", Now()) +
                                  " The Quorlix developers. All rights reserved.",
                              "lblCopyright");
    grid->addWidget(lblProduct, 0, 1, 1, 2);
    grid->addWidget(lblVersion, 1, 1, 1, 2);
    grid->addWidget(lblCopyright, 2, 1, 1, 2);
    grid->addWidget(NamedLabel(panel, "HomePage:", "lblHomePage"), 3, 1);
    // The link text is the URL, and the click handler opens that same text.
    lnkHomePage = new TLinkLabel(QString::fromStdString(GetWebSiteUrl()), panel);
    lnkHomePage->setObjectName("lnkHomePage");
    lnkHomePage->OnClick = [this] { OpenUrl(lnkHomePage->text().toStdString()); };
    grid->addWidget(lnkHomePage, 3, 2);
    // Column 2 takes the spare width, so the link stays next to its caption and the texts get the
    // room.
    grid->setColumnStretch(2, 1);

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("btnOK");
    // Enter presses OK, which accepts the dialog.
    ok->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    outer->addLayout(row);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

TNotifyUpdateDlg::TNotifyUpdateDlg(QWidget* parent, const std::string& caption, const std::string& header,
                                   const std::string& notice, const std::string& link)
    : QDialog(parent) {
    setObjectName("NotifyUpdateDlg");
    setWindowTitle(QString::fromStdString(caption));
    auto* outer = new QVBoxLayout(this);
    auto* frame = CreamFrame(this, "pnlNotice");
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    // The three texts sit in the filled panel with 18-pixel margins left and right and 14 above
    // and below.
    inner->setContentsMargins(18, 14, 18, 14);
    lblHeader = NamedLabel(frame, header, "lblHeader");
    QFont f = lblHeader->font();
    f.setBold(true);
    lblHeader->setFont(f);
    lblNotice = NamedLabel(frame, notice, "lblNotice");
    lnkUpdate = new TLinkLabel(QString::fromStdString(link), frame);
    lnkUpdate->setObjectName("lnkUpdate");
    lnkUpdate->OnClick = [this] { OpenUrl(lnkUpdate->text().toStdString()); };
    inner->addWidget(lblHeader);
    inner->addSpacing(6);
    inner->addWidget(lblNotice);
    inner->addWidget(lnkUpdate);

    auto* row = new QHBoxLayout;
    chkNotRemind = new QCheckBox("Do not remind me again", this);
    chkNotRemind->setObjectName("chkNotRemind");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("btnClose");
    row->addWidget(chkNotRemind);
    row->addStretch();
    row->addWidget(close);
    outer->addLayout(row);
    // Close accepts; the dialog ends the same way whatever the check box says.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Each click writes the setting at once, "-1" when checked and "0" when cleared, so clearing
    // it again before Close undoes it.
    connect(chkNotRemind, &QCheckBox::clicked, this,
            [](bool checked) { Guarded([&] { WriteAppConfig("NotNotifyUpdate", checked ? "-1" : "0"); }); });
    // The dialog is at least 460 pixels wide.
    setMinimumWidth(460);
}

}  // namespace quorlix

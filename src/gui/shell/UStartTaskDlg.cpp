/*
 * Builds the start-task dialog as a grid inside a tinted panel. A "New Import Task" section has
 * one picture and one link per entry of kKinds. An "Open Saved Session" section gives each row a
 * link, a picture and a drop-down menu of saved session files. Every link, picture and menu entry
 * ends in Choose, which stores a keyword in Task and accepts the dialog; Close clears Task and
 * rejects. Prepare refills the menus from gSavedTaskStore and resets Task and the check box, so it
 * can be called again before a later showing. The check box writes the launch setting to the
 * application configuration as soon as it is clicked.
 */
#include "gui/shell/UStartTaskDlg.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/UAppConfig.h"
#include "app/UMRUListFileStore.h"
#include "platform/rtl/UIniFile.h"
#include "platform/ui/UControls.h"
#include "platform/ui/UFormUtil.h"
#include "transfer/session/UTaskSession.h"

namespace quorlix {

namespace {

// One row of each section: the label, the component names, the keywords and the session kind.
struct TTaskKind {
    const char* Caption;
    const char* Name;         // "Collection" gives lblImportCollection, lblSessionCollection, ...
    const char* NewTask;      // keyword of the new-task link
    const char* SessionTask;  // keyword of the saved-session link
    const char* Extension;    // the session files listed beside it
};
// The position in this table is the kind index everywhere: SessionMenus[i] belongs to kKinds[i],
// and the loops that count to 4 rely on it holding four rows. For example, a saved line ending in
// ".ulq" goes to menu 1 with the keyword "SessionQuery|" + line.
constexpr TTaskKind kKinds[] = {
    {"Import From Collection", "Collection", "ImportCollection", "SessionCollection", ".uld"},
    {"Import From Query", "Query", "ImportQuery", "SessionQuery", ".ulq"},
    {"Import All Collections", "All", "ImportALL", "SessionAll", ".ula"},
    {"Import Similar Collections", "Similar", "ImportSimilar", "SessionSimilar", ".uls"},
};

// The task list is shown when the key is missing, since the default passed here is true.
bool ShowOnLaunchSetting() {
    TIniFile ini(GetAppConfigFileName());
    return ReadIniBool(ini, "App", "ShowTaskListOnLaunch", true);
}

// A 24 by 24 standard icon with a pointing-hand cursor; the object name lets the picture be found
// by name like the links.
QLabel* Picture(QWidget* parent, QStyle::StandardPixmap pixmap, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setPixmap(parent->style()->standardIcon(pixmap).pixmap(24, 24));
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// Bold, and 15% larger than the panel's font.
QLabel* SectionTitle(QWidget* parent, const QString& text, const QString& name) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    l->setFont(f);
    return l;
}

// A click on a picture does what its link does.
class TClickFilter : public QObject {
public:
    TClickFilter(QObject* parent, std::function<void()> onClick)
        : QObject(parent), OnClick(std::move(onClick)) {}
    // Only a button release fires the click. Returning true consumes that event so the label does
    // nothing else with it; every other event goes to the default handling.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            Guarded(OnClick);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> OnClick;
};

}  // namespace

TStartTaskDlg::TStartTaskDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("StartTaskDlg");
    setWindowTitle("Start a task - Quorlix");
    auto* outer = new QVBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setObjectName("pnlTasks");
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    QPalette pal = frame->palette();
    pal.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xf0));
    frame->setPalette(pal);
    outer->addWidget(frame);

    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    // Column 0 holds the pictures, column 1 the links and column 2 the session drop buttons; only
    // column 1 stretches, so the links take the spare width.
    grid->setColumnStretch(1, 1);
    int row = 0;
    grid->addWidget(SectionTitle(frame, "New Import Task", "lblNewTask"), row++, 0, 1, 3);
    for (const TTaskKind& k : kKinds) {
        QString name = QString("Import") + k.Name;
        auto* picture = Picture(frame, QStyle::SP_FileDialogNewFolder, "img" + name);
        auto* link = new TLinkLabel(k.Caption, frame);
        link->setObjectName("lbl" + name);
        std::string task = k.NewTask;
        // task is copied into each lambda because k and the loop's locals are gone by the time a
        // click arrives.
        link->OnClick = [this, task] { Choose(task); };
        // The filter is a child of the picture, so it is destroyed along with it.
        picture->installEventFilter(new TClickFilter(picture, [this, task] { Choose(task); }));
        grid->addWidget(picture, row, 0);
        grid->addWidget(link, row++, 1, 1, 2);
    }
    // A 6-pixel empty row separates the two sections.
    grid->setRowMinimumHeight(row++, 6);
    grid->addWidget(SectionTitle(frame, "Open Saved Session", "lblOpenSession"), row++, 0, 1, 3);
    for (int i = 0; i < 4; ++i) {
        const TTaskKind& k = kKinds[i];
        QString name = QString("Session") + k.Name;
        auto* picture = Picture(frame, QStyle::SP_DialogOpenButton, "img" + name);
        auto* link = new TLinkLabel(k.Caption, frame);
        link->setObjectName("lbl" + name);
        std::string task = k.SessionTask;
        link->OnClick = [this, task] { Choose(task); };
        picture->installEventFilter(new TClickFilter(picture, [this, task] { Choose(task); }));
        auto* drop = new QToolButton(frame);
        drop->setObjectName("btn" + name);
        drop->setToolTip("Saved sessions");
        drop->setArrowType(Qt::DownArrow);
        // InstantPopup opens the menu on any click of the button instead of needing the arrow
        // part.
        drop->setPopupMode(QToolButton::InstantPopup);
        SessionMenus[i] = new QMenu(drop);
        SessionMenus[i]->setObjectName("pm" + name);
        drop->setMenu(SessionMenus[i]);
        grid->addWidget(picture, row, 0);
        grid->addWidget(link, row, 1);
        grid->addWidget(drop, row++, 2);
    }

    auto* bottom = new QHBoxLayout;
    chkNotShowOnStart = new QCheckBox("Do not show on start", this);
    chkNotShowOnStart->setObjectName("chkNotShowOnStart");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("btnClose");
    bottom->addWidget(chkNotShowOnStart);
    bottom->addStretch();
    bottom->addWidget(close);
    outer->addLayout(bottom);
    // Clearing Task is how the caller tells a plain close from a choice.
    connect(close, &QPushButton::clicked, this, [this] {
        Task.clear();
        reject();
    });
    // A checked box means "do not show", so it writes "0". The value is saved at once, whether the
    // dialog is then accepted or rejected.
    connect(chkNotShowOnStart, &QCheckBox::clicked, this, [](bool checked) {
        Guarded([&] { WriteAppConfig("ShowTaskListOnLaunch", checked ? "0" : "-1"); });
    });
    setMinimumWidth(420);
    // Called last because Prepare uses the menus and the check box created above.
    Prepare();
}

void TStartTaskDlg::Prepare() {
    setWindowTitle("Start a task - Quorlix");
    // Clearing first keeps repeated calls from adding the same entries twice.
    for (QMenu* m : SessionMenus) m->clear();
    if (gSavedTaskStore) {
        for (size_t i = 0; i < gSavedTaskStore->Count(); ++i) {
            const std::string line = gSavedTaskStore->Get(i);
            const std::string ext = TMRUListFileStore::LineExtension(line);
            for (int k = 0; k < 4; ++k) {
                // A line whose extension matches none of the four kinds is left out of every menu.
                if (ext != kKinds[k].Extension) continue;
                QAction* a = SessionMenus[k]->addAction(QString::fromStdString(line));
                std::string task = std::string(kKinds[k].SessionTask) + "|" + line;
                // The keyword carries the kind and the saved line, for example "SessionAll|" +
                // line for a ".ula" file.
                connect(a, &QAction::triggered, this, [this, task] { Guarded([&] { Choose(task); }); });
            }
        }
    }
    chkNotShowOnStart->setChecked(!ShowOnLaunchSetting());
    // An earlier showing's choice must not count for this one.
    Task.clear();
}

void TStartTaskDlg::Choose(const std::string& task) {
    // Task is set before accept, so it is in place when exec returns to the caller.
    Task = task;
    accept();
}

}  // namespace quorlix

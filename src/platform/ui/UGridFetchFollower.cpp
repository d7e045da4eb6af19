#include "platform/ui/UGridFetchFollower.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

#include "platform/ui/UFormUtil.h"

namespace quorlix {

namespace {

// The follower's own resizes are not the user's.
class TSizing {
public:
    explicit TSizing(bool& flag) : Flag(flag) { Flag = true; }
    ~TSizing() { Flag = false; }
    TSizing(const TSizing&) = delete;
    TSizing& operator=(const TSizing&) = delete;

private:
    bool& Flag;
};

}  // namespace

TGridFetchFollower::TGridFetchFollower(QTableView* view, int maxWidth, std::function<void()> fetchRest)
    : QObject(view), MaxWidth(maxWidth), View(view), FetchRestStep(std::move(fetchRest)) {
    View->installEventFilter(this);
    connect(View->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int) {
        if (!Sizing) UserSized.insert(logical);
    });
    // A drag that took the thumb to the end (where the view fetched one more block) goes to the
    // real end when the thumb is let go.
    QScrollBar* bar = View->verticalScrollBar();
    connect(bar, &QScrollBar::sliderMoved, this, [this, bar](int value) {
        if (value >= bar->maximum()) DragReachedEnd = true;
    });
    connect(bar, &QScrollBar::sliderReleased, this, [this] {
        if (!DragReachedEnd) return;
        DragReachedEnd = false;
        Guarded([this] {
            FetchRest();
            View->scrollToBottom();
        });
    });
}

void TGridFetchFollower::FitColumns() {
    UserSized.clear();
    TSizing sizing(Sizing);
    View->resizeColumnsToContents();
    QHeaderView* header = View->horizontalHeader();
    for (int c = 0; c < header->count(); ++c)
        if (header->sectionSize(c) > MaxWidth) header->resizeSection(c, MaxWidth);
}

int TGridFetchFollower::CellWidth(int row, int column) const {
    // As QTableView sizes a column to its contents: the delegate's width and the grid line.
    const int width = View->sizeHintForIndex(View->model()->index(row, column)).width();
    return View->showGrid() ? width + 1 : width;
}

void TGridFetchFollower::WidenToRows(int first, int last) {
    const QAbstractItemModel* model = View->model();
    if (!model) return;
    first = std::max(first, 0);
    last = std::min(last, model->rowCount() - 1);
    if (first > last) return;
    QHeaderView* header = View->horizontalHeader();
    const QFontMetrics metrics = View->fontMetrics();
    for (int c = 0; c < model->columnCount(); ++c) {
        const int now = header->sectionSize(c);
        if (now >= MaxWidth || UserSized.count(c) || header->isSectionHidden(c)) continue;
        // The glyphs find the widest text cheaply; only that cell is measured as the view does.
        int widestRow = -1;
        int widest = -1;
        for (int r = first; r <= last; ++r) {
            const int w = metrics.horizontalAdvance(model->index(r, c).data(Qt::DisplayRole).toString());
            if (w > widest) {
                widest = w;
                widestRow = r;
            }
        }
        if (widestRow < 0) continue;
        const int need = std::min(CellWidth(widestRow, c), MaxWidth);
        if (need <= now) continue;
        TSizing sizing(Sizing);
        header->resizeSection(c, need);
    }
}

void TGridFetchFollower::FetchRest() {
    if (!FetchRestStep) return;
    TBusyCursor busy;
    FetchRestStep();
}

bool TGridFetchFollower::eventFilter(QObject* watched, QEvent* event) {
    if (watched == View && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The rest first: the view's own Ctrl+End then moves to the last row there is.
        if (key->key() == Qt::Key_End && (key->modifiers() & Qt::ControlModifier))
            Guarded([this] { FetchRest(); });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorlix

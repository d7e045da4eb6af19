/*
 * Opens web pages, mail links and the scheduling program as detached processes, builds the help,
 * home and support addresses, and paints the program's icon in code.
 */
#include "gui/shell/UShellLinks.h"

#include <QPainter>
#include <QPixmap>

#include "app/UProductInfo.h"
#include "platform/rtl/UProcess.h"
#include "platform/rtl/USysUtils.h"
#include "transfer/session/UBatchFileCreator.h"

namespace quorlix {

void OpenUrl(const std::string& target) {
    try {
        // A start failure is rethrown as Exception naming the target and carrying the underlying
        // message.
        StartDetached("xdg-open", {target});
    } catch (const std::exception& e) {
        throw Exception("Cannot open " + target + ": the desktop's opener xdg-open cannot be started (" +
                        e.what() + ").");
    }
}

std::string GetHelpContentUrl() { return GetWebPageUrl("/quorlix/help.html"); }

std::string GetHomepageUrl() { return GetWebPageUrl("/quorlix/"); }

std::string GetSupportMailUrl() { return "mailto:" + GetSupportEmail(); }

void StartScheduledTasks() {
    // The program name is the batch-file dialog's constant, so both places refer to the same
    // program.
    const std::string program = TBatchFileCreateDlg::kSchedulerProgram;
    try {
        StartDetached(program, {});
    } catch (const std::exception& e) {
        throw Exception("Cannot start the scheduling program " + program +
                        ": it is not installed or cannot be run (" + e.what() + ").");
    }
}

QIcon AppIcon() {
    QIcon icon;
    // Each size is painted separately and added to one QIcon, which picks the nearest image for
    // the size asked.
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1b, 0x6e, 0x3a));
        p.drawRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
        p.setBrush(QColor(0x6f, 0xbf, 0x73));
        p.drawEllipse(QRectF(size * 0.55, size * 0.55, size * 0.35, size * 0.35));
        QFont font("Sans", -1, QFont::Bold);
        // The letter is three quarters of the icon's height, e.g. 48 pixels in the 64-pixel image.
        font.setPixelSize(size * 3 / 4);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, "Q");
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace quorlix

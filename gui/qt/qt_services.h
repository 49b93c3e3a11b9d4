// The Qt backend's print document and notification-area icon (kept apart so
// that only the files that use them include Print Support).
#pragma once
#include <QPainter>
#include <QPrinter>
#include <QSystemTrayIcon>

#include "gui/backend.h"

namespace vks::gui {

// One document open between print statements.
class PrintJob {
public:
    QPrinter printer{QPrinter::HighResolution};
    QPainter painter;
    double y = 0;        // where the next text goes on the page, in the painter's units
    int page = 1;
    // The printable area of a page in the painter's units (after the zoom).
    QSizeF area() const;
    bool nextPage();
};

class TrayIcon {
public:
    QSystemTrayIcon icon;
    ObjId window = 0;
};

}  // namespace vks::gui

namespace vks::gui {

// Paper numbers as scripts know them and the toolkit's page sizes.
QPageSize pageSizeOf(int paper);
int paperOf(const QPageSize& size);
// Sets a printer as the settings say (not the output file).
void applySetup(QPrinter& printer, const PrinterSetup& setup);

}  // namespace vks::gui

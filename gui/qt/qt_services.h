// The Qt backend's print document and notification-area icon (kept apart so
// that only the files that use them include Print Support).
#pragma once
#include <QPainter>
#include <QPrinter>
#include <QSystemTrayIcon>
#include <memory>

class QTextDocument;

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

// The document of a run, written page by page as the print statements come:
// texts flow down the page, pictures follow them, drawings land where they
// are aimed. Each answers the reason when it fails, empty when done.
class PrintSession {
public:
    QString text(const PrinterSetup& setup, const QString& text, const PrintFont& font, bool newPage);
    QString image(const PrinterSetup& setup, const QImage& picture, double screenDpi);
    QString richText(const PrinterSetup& setup, const QTextDocument& doc);
    QString drawing(const PrinterSetup& setup, const PrintDrawing& drawing, QPointF* after);
    QString end();
    bool isOpen() const { return job_ != nullptr; }
    int page() const;
    // Opens the document (the file or the printer) when none is open.
    QString open(const PrinterSetup& setup);

private:
    std::unique_ptr<PrintJob> job_;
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
// The system's printers, the preferred one first, and "PDF" last.
QStringList systemPrinterNames();
// Sets a printer as the settings say (not the output file).
void applySetup(QPrinter& printer, const PrinterSetup& setup);

}  // namespace vks::gui

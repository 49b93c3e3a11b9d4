// The dialog object 選択ウィンドウ and the printer プリンタ: their state, their
// words, and the steps shared by 選択 and 印刷. Internal to gui/.
#pragma once
#include <QList>
#include <QSizeF>
#include <QString>
#include <memory>

#include "gui/backend.h"

namespace vks::gui {

class GuiObjects;
struct SetValue;

struct DialogState {
    QString fileName, filter, title;
    quint32 flags = 0;          // option bits of the next dialog; back to 0 after each
    bool cancel = false;
    qint32 color = 0;
    QList<qint32> customColors = QList<qint32>(16, 0xFFFFFF);
    QString fontName;
    double fontSize = 0;
    bool fontBold = false, fontItalic = false, fontUnderline = false, fontStrike = false;
};
DialogState& dialogState();

// The application's printer: what it is set to and the font text prints in.
struct PrinterState {
    PrinterSetup setup;
    PrintFont font;
    bool chosen = false;        // a printer was named (else the first of the list)
    // Drawing on the printer found no document to draw in (cancelled or
    // failed): later drawings are dropped until the next 印刷.
    bool drawingRefused = false;
};
PrinterState& printerState();
// The application's printer (the first of the list until one is chosen).
PrinterSetup& printerSetup(GuiObjects& g);
// The printable area of the printer's page in points.
QSizeF printerPageSize(GuiObjects& g);

class DialogRunner {
public:
    explicit DialogRunner(GuiObjects& g) : g_(g) {}
    // 選択 of a word; false when cancelled or the word names no dialog (106).
    bool choose(const QString& word);
    // The print dialog before a document; false when cancelled.
    bool choosePrinter();
    // Makes sure a document can begin: the PDF printer asks for its file
    // with the save dialog. False when cancelled.
    bool prepareDocument();

private:
    bool show(DialogRequest& r);
    bool askFile(bool save, const QString& title);
    void moveCurrentFolder();
    bool pageSetup();
    GuiObjects& g_;
};

std::optional<QString> readDialogWord(GuiObjects& g, const QString& word);
bool setDialogWord(GuiObjects& g, const QString& word, const SetValue& v);
std::optional<QString> readPrinterWord(GuiObjects& g, const QString& word);
bool setPrinterWord(GuiObjects& g, const QString& word, const SetValue& v);
// プリンタN: printer n of the list becomes the application's; false (and
// message 303) when there is none.
bool selectPrinter(GuiObjects& g, int n);

}  // namespace vks::gui

namespace vks::draw {
class Surface;
}

namespace vks::gui {
// The printer as a drawing target: what is drawn goes onto the page of the
// open document (gui/printer_surface.cpp).
std::unique_ptr<draw::Surface> makePrinterSurface(GuiObjects& g);
}  // namespace vks::gui

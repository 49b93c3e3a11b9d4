// The printer object プリンタ (the application's printer and its settings),
// the print dialog, the page setup dialog, and the command 印刷: texts
// (several pages with 次ページ), text boxes, windows and pictures.
#include <QDir>
#include <QFileInfo>

#include "engine/vks.h"
#include "gui/dialogs.h"
#include "gui/gui_objects.h"
#include "gui/property_words.h"
#include "language/brackets.h"
#include "language/colors.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/text_helpers.h"
#include "language/verb_tables.h"
#include "media/drawing.h"
#include "platform/paths.h"

namespace vks::gui {

// One printer state for the whole process, made on first use: its setup, font and drawingRefused
// are shared by every caller of printerState.
PrinterState& printerState() {
    static PrinterState state;
    return state;
}

namespace {

constexpr quint32 kPdfFlags = 2;  // ask before overwriting

struct Paper {
    int number;
    const char16_t* word;
};
// Both レター and Letter map to 1, so paperWord(1) gives レター, the first match; a number missing here
// comes back from paperWord as its digits.
constexpr Paper kPapers[] = {
    {1, u"レター"}, {1, u"Letter"}, {8, u"A3"}, {9, u"A4"}, {11, u"A5"}, {12, u"B4"}, {13, u"B5"}, {43, u"はがき"},
};

int paperOf(const SetValue& v) {
    // NFKC folds full-width letters and digits and toUpper folds case, so "ａ４" or "a4" matches
    // "A4"; a word found nowhere in the table falls back to v.whole().
    const QString word = trimSpaces(v.value).normalized(QString::NormalizationForm_KC).toUpper();
    for (const Paper& p : kPapers) {
        if (word == QString::fromUtf16(p.word).toUpper()) return p.number;
    }
    return v.whole();
}

QString paperWord(int number) {
    for (const Paper& p : kPapers) {
        if (p.number == number) return QString::fromUtf16(p.word);
    }
    return QString::number(number);
}

// The printers of the system and "PDF"; the application's printer is the
// first of them until one is chosen.
QStringList printers(GuiObjects& g) {
    QStringList names = g.backend().printerNames();
    // PDF is appended unless it is already last, so the list always ends with it and has at least
    // one entry even when the backend reports no printers.
    if (names.isEmpty() || names.last() != u"PDF") names.append(QStringLiteral("PDF"));
    return names;
}

PrinterSetup& currentSetup(GuiObjects& g) { return printerSetup(g); }

// A document in progress belongs to the printer it began on.
void changePrinter(GuiObjects& g, const QString& name) {
    PrinterSetup& s = currentSetup(g);
    if (s.name == name) return;
    // Changing printer ends any open document first and forgets the file name, so a PDF file
    // chosen earlier is not reused; choosing the same printer keeps both.
    if (g.backend().documentOpen()) g.backend().endDocument();
    s.name = name;
    s.file.clear();
}

// Set when the print dialog has already named the PDF file; the next prepareDocument consumes it
// once instead of asking again.
bool pdfFileReady = false;

// The print and page setup dialogs start from the application's printer.
DialogRequest printerRequest(GuiObjects& g, DialogKind kind, const QString& title) {
    const PrinterSetup& s = currentSetup(g);
    DialogRequest r;
    r.kind = kind;
    r.title = title;
    r.printers = printers(g);
    r.printer = s.name;
    r.copies = s.copies;
    r.orientation = s.orientation;
    // The paper number travels as text in fileName; choosePrinter clears it and pageSetup reads it
    // back with toNumber.
    r.fileName = QString::number(s.paper);
    for (int i = 0; i < 4; ++i) r.margins[i] = s.margins[i];
    return r;
}

}  // namespace

PrinterSetup& printerSetup(GuiObjects& g) {
    PrinterState& p = printerState();
    // The first printer of the list is taken on first use, and again whenever the name has become
    // empty.
    if (!p.chosen || p.setup.name.isEmpty()) {
        p.setup.name = printers(g).front();
        p.chosen = true;
    }
    return p.setup;
}

QSizeF printerPageSize(GuiObjects& g) {
    // Paper sizes in millimetres.
    struct Size {
        int paper;
        double w, h;
    };
    static constexpr Size kSizes[] = {{1, 215.9, 279.4}, {5, 215.9, 355.6}, {8, 297, 420}, {9, 210, 297},
                                      {11, 148, 210},    {12, 257, 364},    {13, 182, 257}, {43, 100, 148}};
    const PrinterSetup& s = printerSetup(g);
    // A paper number missing from kSizes falls back to 210 × 297 mm.
    QSizeF mm(210, 297);
    for (const Size& size : kSizes) {
        if (size.paper == s.paper) mm = QSizeF(size.w, size.h);
    }
    // Orientation 2 is 横, so width and height swap.
    if (s.orientation == 2) mm.transpose();
    // Margins are in millimetres: indices 1 and 3 come off the width, 0 and 2 off the height.
    mm -= QSizeF(s.margins[1] + s.margins[3], s.margins[0] + s.margins[2]);
    // Example: A4 portrait, no margins, zoom 100 gives 210 × 297 mm × 72/25.4 ≈ 595.3 × 841.9
    // points; zoom 200 halves this. max(1, zoom) avoids a division by zero and expandedTo keeps at
    // least 1 × 1 when the margins exceed the paper.
    return (mm * (72 / 25.4) / (std::max(1, s.zoom) / 100.0)).expandedTo(QSizeF(1, 1));
}

bool selectPrinter(GuiObjects& g, int n) {
    const QStringList names = printers(g);
    // n counts from 1; out of range reports error 303 and leaves the printer unchanged.
    if (n < 1 || n > names.size()) {
        g.engine().reportError(303, Icon::Warning);
        return false;
    }
    changePrinter(g, names[n - 1]);
    return true;
}

std::optional<QString> readPrinterWord(GuiObjects& g, const QString& w) {
    const PrinterSetup& s = currentSetup(g);
    const PrintFont& f = printerState().font;
    // An orientation other than 1 or 2 reads as empty.
    if (w == u"用紙方向") return s.orientation == 1 ? QStringLiteral("縦") : s.orientation == 2 ? QStringLiteral("横") : QString();
    if (w == u"用紙サイズ") return paperWord(s.paper);
    if (w == u"プリンタ名") return s.name;
    if (w == u"ポート") return QString();
    if (w == u"モノクロ") return yesNoText(s.monochrome);
    if (w == u"現在ページ") return QString::number(g.backend().currentPage());
    if (w == u"両面印刷") return QString::number(s.duplex);
    if (w == u"部数") return QString::number(s.copies);
    if (w == u"解像度") return QString::number(s.resolution);
    if (w == u"倍率") return QString::number(s.zoom);
    if (w == u"一覧") {
        QStringList items;
        // Each name is escaped so that a comma inside it does not split the joined list.
        for (const QString& name : printers(g)) items.append(escapeListItem(name));
        return items.join(u',');
    }
    if (w == u"フォント名") return f.name;
    if (w == u"フォントサイズ") return formatNumber(f.size);
    if (w == u"太字") return yesNoText(f.bold);
    if (w == u"斜体") return yesNoText(f.italic);
    if (w == u"下線") return yesNoText(f.underline);
    if (w == u"取り消し線") return yesNoText(f.strike);
    if (w == u"色") return colorToText(f.color);
    return std::nullopt;
}

bool setPrinterWord(GuiObjects& g, const QString& w, const SetValue& v) {
    PrinterSetup& s = currentSetup(g);
    PrintFont& f = printerState().font;
    if (w == u"番号") selectPrinter(g, v.whole());
    else if (w == u"用紙方向") {
        const QString word = trimSpaces(v.value);
        // The words 縦 and 横 come first, then the numbers 2 and 1; any other value keeps the
        // current orientation.
        s.orientation = word == u"縦" ? 1 : word == u"横" ? 2 : v.whole() == 2 ? 2 : v.whole() == 1 ? 1 : s.orientation;
    } else if (w == u"用紙サイズ") {
        if (const int n = paperOf(v); n > 0) s.paper = n;
    } else if (w == u"モノクロ") s.monochrome = v.whole() == 1;
    else if (w == u"両面印刷") s.duplex = v.whole();
    else if (w == u"部数") s.copies = std::max(1, v.whole());
    else if (w == u"解像度") s.resolution = std::max(0, v.whole());
    else if (w == u"倍率") s.zoom = v.whole() > 0 ? v.whole() : 100;
    else if (w == u"フォント名") f.name = v.value;
    else if (w == u"フォントサイズ") {
        // A font size of zero or below is ignored.
        if (v.number > 0) f.size = v.number;
    } else if (w == u"太字") f.bold = v.on();
    else if (w == u"斜体") f.italic = v.on();
    else if (w == u"下線") f.underline = v.on();
    else if (w == u"取り消し線") f.strike = v.on();
    else if (w == u"色") f.color = colorOf(g.engine(), v.raw);
    else return false;
    // Every known word returns true even when its value was ignored or selectPrinter refused it;
    // only an unknown word gives false.
    return true;
}

// ---------------------------------------------------------------- dialogs

bool DialogRunner::choosePrinter() {
    PrinterSetup& s = currentSetup(g_);
    DialogRequest r = printerRequest(g_, DialogKind::Printer, QStringLiteral("印刷"));
    // Cleared so that the print dialog does not take the paper number for a file name.
    r.fileName.clear();
    if (!show(r)) return false;
    QString chosen = s.name;
    // A typed answer chooses by name, case-insensitively (the last match wins), and leaves copies
    // and orientation as they were; an empty answer keeps the current printer, and an unknown name
    // shows a message and cancels.
    if (r.typed) {
        if (!r.answer.isEmpty()) {
            chosen.clear();
            for (const QString& name : r.printers) {
                if (name.compare(r.answer, Qt::CaseInsensitive) == 0) chosen = name;
            }
            if (chosen.isEmpty()) {
                g_.engine().ui->messageBox(QStringLiteral("「%1」と言うプリンタは、ありません。").arg(r.answer), r.title, 48);
                return false;
            }
        }
    } else {
        chosen = r.printer;
        s.copies = std::max(1, r.copies);
        s.orientation = r.orientation;
    }
    changePrinter(g_, chosen);
    // The print dialog may already have named the file (print to a file).
    if (chosen == u"PDF" && !r.typed && !r.fileName.isEmpty()) {
        s.file = r.fileName;
        pdfFileReady = true;
    }
    return true;
}

bool DialogRunner::prepareDocument() {
    PrinterSetup& s = currentSetup(g_);
    // Only the PDF printer needs a file, and only when no document is open yet.
    if (g_.backend().documentOpen() || s.name != u"PDF") return true;
    if (pdfFileReady && !s.file.isEmpty()) {
        pdfFileReady = false;
        return true;
    }
    DialogRequest r;
    r.kind = DialogKind::Save;
    r.title = QStringLiteral("PDFファイルに印刷");
    r.filter = QStringLiteral("PDFファイル (*.pdf)|*.pdf");
    r.flags = kPdfFlags;
    r.fileName = s.file;
    r.folder = QDir::currentPath();
    if (!show(r)) return false;
    // An empty typed answer keeps the previous file.
    QString file = r.typed ? (r.answer.isEmpty() ? s.file : r.answer) : r.fileName;
    if (file.isEmpty()) return false;
    file = toNativePath(file);
    // A name without an extension gets .pdf (out becomes out.pdf), and the path is made absolute
    // against the current folder.
    if (QFileInfo(file).suffix().isEmpty()) file += QStringLiteral(".pdf");
    s.file = QFileInfo(file).absoluteFilePath();
    return true;
}

bool DialogRunner::pageSetup() {
    PrinterSetup& s = currentSetup(g_);
    DialogRequest r = printerRequest(g_, DialogKind::PageSetup, QStringLiteral("ページ設定"));
    if (!show(r)) return false;
    if (r.typed) {
        // "A4", "A4,横", "横": the paper and the orientation.
        for (const QString& part : splitList(r.answer)) {
            const QString word = trimSpaces(part);
            if (word.isEmpty()) continue;
            SetValue v{word, word, toNumber(word)};
            // Parts may come in any order; a later paper or orientation overrides an earlier one.
            if (word == u"縦" || word == u"横") s.orientation = word == u"縦" ? 1 : 2;
            else if (const int n = paperOf(v); n > 0) s.paper = n;
        }
        return true;
    }
    // An empty printer in the answer keeps the current one.
    changePrinter(g_, r.printer.isEmpty() ? s.name : r.printer);
    s.orientation = r.orientation;
    // The paper number comes back in fileName and is taken only when positive.
    if (const int n = toInt32(toNumber(r.fileName)); n > 0) s.paper = n;
    for (int i = 0; i < 4; ++i) s.margins[i] = r.margins[i];
    return true;
}

namespace {

bool isTextKind(Kind k) { return k == Kind::Text || k == Kind::MultiText || k == Kind::RichText; }

void reportPrintFailure(VKS& e, const QString& why) {
    // An empty reason means success and reports nothing.
    if (!why.isEmpty()) e.reportError(301, Icon::Warning, why);
}

// Without windows an object prints as what its drawing shows.
QByteArray pictureOf(VKS& e, ObjId id) {
    draw::Drawing* d = draw::Drawing::of(e);
    // With no drawing or no snapshot the result is empty bytes.
    const std::unique_ptr<draw::Surface> picture = d ? d->snapshot(id) : nullptr;
    return picture ? picture->encode("png", 0xFFFFFF, -1, false) : QByteArray();
}

void finish(GuiObjects& g) {
    // The reason may belong to a document the helper finished in the background, not only to this
    // one.
    reportPrintFailure(g.engine(), g.backend().endDocument());
}

// 印刷: a text (with 次ページ on a new page of a document that stays open),
// or a text box, window, picture box or image. The document ends after its
// print even when that failed (the failure may be an earlier document's,
// written in the background), so that the next print does not go into it.
void commandPrint(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = guiObjects(e);
    if (!g) return;
    // Cleared at each 印刷, so a document refused earlier does not silence drawing after this print.
    printerState().drawingRefused = false;
    const QString text = c.statement.arg1;
    const bool nextPage = trimSpaces(c.statement.arg2) == u"次ページ";
    ObjId id = 0;
    // The text before the last の names an object; with no の, or one at the start, id stays 0 and
    // the whole text is printed.
    const qsizetype no = text.lastIndexOf(u'の');
    if (no > 0) id = g->findObject(trimSpaces(text.left(no)), true);
    Backend& b = g->backend();
    DialogRunner dialogs(*g);
    const ObjectRecord* r = g->record(id);
    if (!r) {
        const QString value = e.evalArg(text);
        const PrinterState& p = printerState();
        // 次ページ skips the printer dialog and does not finish, so the document stays open for more
        // pages.
        if (nextPage) {
            if (!dialogs.prepareDocument()) return;
            reportPrintFailure(e, b.printText(currentSetup(*g), value, p.font, true));
            return;
        }
        if (!dialogs.choosePrinter()) return;
        // An empty text asks for no file and only ends the open document.
        if (!value.isEmpty()) {
            if (!dialogs.prepareDocument()) return;
            reportPrintFailure(e, b.printText(currentSetup(*g), value, p.font, false));
        }
        finish(*g);
        return;
    }
    const Kind kind = r->kind;
    // A rich-text box prints with its formatting, as the box shows it.
    if (isTextKind(kind) && kind != Kind::RichText) {
        // The object is checked again after the printer dialog, before any PDF file is asked for.
        if (!dialogs.choosePrinter() || !g->alive(id) || !dialogs.prepareDocument()) return;
        PrintFont font;
        font.name = b.get(id, Prop::FontName).toString();
        font.size = b.get(id, Prop::FontSize).toDouble();
        font.bold = b.get(id, Prop::Bold).toBool();
        font.italic = b.get(id, Prop::Italic).toBool();
        font.underline = b.get(id, Prop::Underline).toBool();
        font.strike = b.get(id, Prop::Strike).toBool();
        font.color = b.get(id, Prop::ForeColor).toInt();
        // A system colour becomes 0 rather than being printed as its raw value.
        if (isSystemColor(font.color)) font.color = 0;
        reportPrintFailure(e, b.printText(currentSetup(*g), b.get(id, Prop::Text).toString(), font, false));
        finish(*g);
        return;
    }
    if (kind == Kind::Window || kind == Kind::Picture || kind == Kind::Image || kind == Kind::RichText) {
        if (!dialogs.choosePrinter() || !g->alive(id) || !dialogs.prepareDocument()) return;
        // Rich text and objects with a native widget print through the backend's object path;
        // others print as the PNG of their drawing.
        const QString why = kind == Kind::RichText || b.nativeWidget(id) ? b.printObject(currentSetup(*g), id)
                                                                          : b.printPicture(currentSetup(*g), pictureOf(e, id));
        reportPrintFailure(e, why);
        finish(*g);
        return;
    }
    // Any other kind reports error 302 with the statement's text.
    e.reportError(302, Icon::Warning, text);
}
VKS_COMMAND(21, commandPrint);

}  // namespace

}  // namespace vks::gui

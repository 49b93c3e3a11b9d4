// Printing without windows: the print helper (gui/print_client.h) lays out
// and writes the documents with the toolkit and real fonts.
#include "gui/model/model_backend.h"
#include "gui/print_client.h"

namespace vks::gui {

QString ModelBackend::printAnswer(const print::Answer& a) {
    if (a.failure.isEmpty()) {
        documentOpen_ = true;
        page_ = a.page;
    }
    return a.failure;
}

QStringList ModelBackend::printerNames() const {
    if (printers_.isEmpty()) {
        if (!printing_) printing_ = std::make_unique<PrintClient>();
        printers_ = printing_->ask(print::Op::Printers, PrinterSetup{}).printers;
        printers_.removeAll(QStringLiteral("PDF"));
        printers_.append(QStringLiteral("PDF"));
    }
    return printers_;
}

QString ModelBackend::printText(const PrinterSetup& setup, const QString& text, const PrintFont& font, bool newPage) {
    if (!printing_) printing_ = std::make_unique<PrintClient>();
    return printAnswer(printing_->ask(print::Op::Text, setup, [&](QDataStream& s) { s << text << font << newPage; }));
}

// A rich-text box prints its text in its font (the helper has no formatting
// of it); windows and pictures come as pictures (printPicture).
QString ModelBackend::printObject(const PrinterSetup& setup, ObjId id) {
    if (kindOf(id) != Kind::RichText) return QStringLiteral("印刷するものがありません。");
    PrintFont font;
    font.name = get(id, Prop::FontName).toString();
    font.size = get(id, Prop::FontSize).toDouble();
    font.bold = get(id, Prop::Bold).toBool();
    font.italic = get(id, Prop::Italic).toBool();
    return printText(setup, get(id, Prop::Text).toString(), font, page_ > 0 && documentOpen_);
}

QString ModelBackend::printPicture(const PrinterSetup& setup, const QByteArray& png) {
    if (!printing_) printing_ = std::make_unique<PrintClient>();
    return printAnswer(printing_->ask(print::Op::Picture, setup, [&](QDataStream& s) { s << png << 96.0; }));
}

QString ModelBackend::printDrawing(const PrinterSetup& setup, const PrintDrawing& drawing, QPointF* after) {
    if (!printing_) printing_ = std::make_unique<PrintClient>();
    const print::Answer a = printing_->ask(print::Op::Drawing, setup, [&](QDataStream& s) { s << drawing; });
    if (after && a.failure.isEmpty()) *after = a.after;
    return printAnswer(a);
}

// The helper finishes the document while the run goes on; a failure comes
// with the next print statement or when the run ends.
QString ModelBackend::endDocument() {
    if (!documentOpen_) return QString();
    documentOpen_ = false;
    page_ = 0;
    if (printing_) printing_->post(print::Op::End, PrinterSetup{});
    return QString();
}

QString ModelBackend::finishPrinting() { return printing_ ? printing_->finish() : QString(); }

}  // namespace vks::gui

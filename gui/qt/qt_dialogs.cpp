// The common dialogs on the desktop: files, folders, colours, fonts, the print
// dialog and the page setup dialog.
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>

#include "gui/qt/qt_backend.h"
#include "gui/qt/qt_services.h"
#include "language/lists.h"

namespace vks::gui {

// When set, every dialog request goes to this function and no real dialog is shown.
std::function<bool(DialogRequest&)> QtBackend::dialogResponder;

namespace {

// "Text|*.txt;*.log|All|*.*" → "Text (*.txt *.log)", "All (*.*)".
QStringList nameFilters(const QString& filter) {
    // Parts come in name and pattern pairs; a last name without patterns is dropped because the
    // loop needs i + 1 in range.
    const QStringList parts = filter.split(u'|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        out.append(QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.trimmed()));
    }
    return out;
}

// Colours are integers with red in the low byte, then green, then blue; for example 0x0000FF is
// pure red. Negative values give black.
QColor toQColor(qint32 c) {
    if (c < 0) return Qt::black;
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

// Inverse of toQColor: 255,128,0 becomes 0x0080FF.
qint32 fromQColor(const QColor& c) { return c.red() | c.green() << 8 | c.blue() << 16; }

bool fileDialog(QWidget* owner, DialogRequest& r) {
    const bool save = r.kind == DialogKind::Save;
    QFileDialog dialog(owner, r.title, r.folder);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Save always accepts any name. For opening, flag bit 512 allows several existing files; no
    // flags, or bit 4096, require one existing file; other flags accept a name that need not
    // exist.
    if (save) dialog.setFileMode(QFileDialog::AnyFile);
    else if (r.flags & 512) dialog.setFileMode(QFileDialog::ExistingFiles);
    else if (r.flags == 0 || (r.flags & 4096)) dialog.setFileMode(QFileDialog::ExistingFile);
    else dialog.setFileMode(QFileDialog::AnyFile);
    // The overwrite question is asked only when flag bit 2 is set; bit 1048576 keeps symbolic
    // links unresolved.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(r.flags & 2));
    dialog.setOption(QFileDialog::DontResolveSymlinks, (r.flags & 1048576) != 0);
    const QStringList filters = nameFilters(r.filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (!r.fileName.isEmpty()) dialog.selectFile(r.fileName);
    if (dialog.exec() != QDialog::Accepted) return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return false;
    QStringList items;
    for (const QString& f : files) items.append(escapeListItem(f));
    // A single file is returned as it is; several are each escaped with escapeListItem and joined
    // with commas into one list.
    r.fileName = files.size() == 1 ? files.front() : items.join(u',');
    return true;
}

}  // namespace

bool QtBackend::showDialog(DialogRequest& r) {
    if (dialogResponder) return dialogResponder(r);
    QWidget* owner = widget(r.owner);
    // An owner that is not visible is not used, so the dialog then has no parent.
    if (owner && !owner->isVisible()) owner = nullptr;
    switch (r.kind) {
    case DialogKind::Open:
    case DialogKind::Save:
        return fileDialog(owner, r);
    case DialogKind::Folder: {
        const QString folder = QFileDialog::getExistingDirectory(owner, r.title, r.folder);
        if (folder.isEmpty()) return false;
        r.fileName = folder;
        return true;
    }
    case DialogKind::Color: {
        // Custom colours go in before the dialog and are read back after it, limited to the number
        // of slots Qt has; entries beyond that are left as they were.
        for (int i = 0; i < r.customColors.size() && i < QColorDialog::customCount(); ++i)
            QColorDialog::setCustomColor(i, toQColor(r.customColors[i]));
        const QColor c = QColorDialog::getColor(toQColor(r.color), owner, r.title);
        if (!c.isValid()) return false;
        r.color = fromQColor(c);
        for (int i = 0; i < r.customColors.size() && i < QColorDialog::customCount(); ++i)
            r.customColors[i] = fromQColor(QColorDialog::customColor(i));
        return true;
    }
    case DialogKind::Font: {
        QFont initial(r.fontName);
        // A size of 0 or less keeps the font's default size.
        if (r.fontSize > 0) initial.setPointSizeF(r.fontSize);
        initial.setBold(r.bold);
        initial.setItalic(r.italic);
        initial.setUnderline(r.underline);
        initial.setStrikeOut(r.strike);
        QFontDialog::FontDialogOptions options;
        if (r.flags & 16384) options |= QFontDialog::MonospacedFonts;
        if (r.flags & 131072) options |= QFontDialog::ScalableFonts;
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, initial, owner, r.title, options);
        if (!ok) return false;
        r.fontName = f.family();
        r.fontSize = f.pointSizeF();
        r.bold = f.bold();
        r.italic = f.italic();
        r.underline = f.underline();
        r.strike = f.strikeOut();
        return true;
    }
    case DialogKind::Printer: {
        QPrinter printer;
        PrinterSetup setup;
        setup.name = r.printer;
        setup.copies = r.copies;
        setup.orientation = r.orientation;
        applySetup(printer, setup);
        QPrintDialog dialog(&printer, owner);
        dialog.setWindowTitle(r.title);
        if (dialog.exec() != QDialog::Accepted) return false;
        // Printing to a PDF file is reported as the printer "PDF", with the file's path in
        // fileName.
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            r.printer = QStringLiteral("PDF");
            r.fileName = printer.outputFileName();
        } else {
            r.printer = printer.printerName();
        }
        r.copies = printer.copyCount();
        // Orientation uses 1 for portrait and 2 for landscape, the same values that were passed
        // in.
        r.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
        return true;
    }
    case DialogKind::PageSetup: {
        QPrinter printer;
        PrinterSetup setup;
        setup.name = r.printer;
        setup.orientation = r.orientation;
        // For page setup, fileName carries the paper number as text, both in and out.
        setup.paper = r.fileName.toInt();
        for (int i = 0; i < 4; ++i) setup.margins[i] = r.margins[i];
        applySetup(printer, setup);
        QPageSetupDialog dialog(&printer, owner);
        dialog.setWindowTitle(r.title);
        if (dialog.exec() != QDialog::Accepted) return false;
        const QPageLayout layout = printer.pageLayout();
        r.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
        r.fileName = QString::number(paperOf(layout.pageSize()));
        const QMarginsF m = layout.margins(QPageLayout::Millimeter);
        // Margins are stored top, left, bottom, right, in millimetres.
        r.margins[0] = m.top();
        r.margins[1] = m.left();
        r.margins[2] = m.bottom();
        r.margins[3] = m.right();
        return true;
    }
    }
    // Reached only for a kind not handled above; no dialog is shown.
    return false;
}

}  // namespace vks::gui

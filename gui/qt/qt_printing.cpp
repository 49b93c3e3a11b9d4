// Printing with the toolkit's print support: the system's printers (CUPS)
// and PDF files. Text is wrapped to the page and flows onto new pages;
// windows and pictures print as what they show.
#include <QApplication>
#include <QPrinterInfo>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>

#include "gui/qt/qt_backend.h"
#include "gui/qt/qt_rich_text.h"
#include "gui/qt/qt_services.h"

namespace vks::gui {

namespace {

struct PaperSize {
    int number;
    QPageSize::PageSizeId id;
};
constexpr PaperSize kSizes[] = {
    {1, QPageSize::Letter}, {5, QPageSize::Legal}, {8, QPageSize::A3},    {9, QPageSize::A4},
    {11, QPageSize::A5},    {12, QPageSize::JisB4}, {13, QPageSize::JisB5}, {43, QPageSize::Postcard},
};

QColor colorOf(qint32 c) {
    if (c < 0) return Qt::black;
    return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

}  // namespace

QPageSize pageSizeOf(int paper) {
    for (const PaperSize& p : kSizes) {
        if (p.number == paper) return QPageSize(p.id);
    }
    return QPageSize(QPageSize::A4);
}

int paperOf(const QPageSize& size) {
    for (const PaperSize& p : kSizes) {
        if (p.id == size.id()) return p.number;
    }
    return 9;
}

void applySetup(QPrinter& printer, const PrinterSetup& s) {
    if (s.name == u"PDF" || s.name.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        printer.setPrinterName(s.name);
    }
    printer.setPageSize(pageSizeOf(s.paper));
    printer.setPageOrientation(s.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(s.margins[1], s.margins[0], s.margins[3], s.margins[2]), QPageLayout::Millimeter);
    printer.setCopyCount(std::max(1, s.copies));
    printer.setDuplex(s.duplex == 2 ? QPrinter::DuplexLongSide : s.duplex == 3 ? QPrinter::DuplexShortSide
                                                                              : QPrinter::DuplexNone);
    printer.setColorMode(s.monochrome ? QPrinter::GrayScale : QPrinter::Color);
    if (s.resolution > 0) printer.setResolution(s.resolution);
}

QStringList QtBackend::printerNames() const {
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString preferred = QPrinterInfo::defaultPrinterName();
    if (names.removeAll(preferred) > 0) names.prepend(preferred);
    names.removeAll(QStringLiteral("PDF"));
    names.append(QStringLiteral("PDF"));
    return names;
}

QString QtBackend::openDocument(const PrinterSetup& setup) {
    auto job = std::make_unique<PrintJob>();
    applySetup(job->printer, setup);
    if (setup.name == u"PDF") {
        if (setup.file.isEmpty()) return QStringLiteral("PDFファイルの名前がありません。");
        job->printer.setOutputFileName(setup.file);
    }
    job->printer.setDocName(QStringLiteral("Vakusu"));
    if (!job->painter.begin(&job->printer)) {
        return setup.name == u"PDF" ? QStringLiteral("「%1」に書き込めません。").arg(setup.file)
                                   : QStringLiteral("プリンタ「%1」を使えません。").arg(setup.name);
    }
    const double zoom = std::max(1, setup.zoom) / 100.0;
    job->painter.scale(zoom, zoom);
    job_ = std::move(job);
    return QString();
}

QSizeF PrintJob::area() const {
    const double zoom = painter.transform().m11() > 0 ? painter.transform().m11() : 1;
    return printer.pageLayout().paintRectPixels(printer.resolution()).size() / zoom;
}

bool PrintJob::nextPage() {
    if (!printer.newPage()) return false;
    ++page;
    y = 0;
    return true;
}

QString QtBackend::printText(const PrinterSetup& setup, const QString& text, const PrintFont& font, bool newPage) {
    if (!job_) {
        if (QString why = openDocument(setup); !why.isEmpty()) return why;
    }
    PrintJob& job = *job_;
    QPainter& p = job.painter;
    const double width = job.area().width(), height = job.area().height();
    if (newPage && !job.nextPage()) return QStringLiteral("新しいページを始められません。");
    QFont f = font.name.isEmpty() ? QApplication::font() : QFont(font.name);
    f.setPointSizeF(font.size > 0 ? font.size : 10);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strike);
    p.setFont(f);
    p.setPen(colorOf(font.color));
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    for (const QString& paragraph : body.split(u'\n')) {
        QTextLayout layout(paragraph, f, &job.printer);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double top = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, top));
            top += line.height();
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // A line that does not fit the rest of the page begins the next one.
            if (job.y + line.height() > height && job.y > 0 && !job.nextPage())
                return QStringLiteral("新しいページを始められません。");
            line.draw(&p, QPointF(0, job.y - line.y()));
            job.y += line.height();
        }
    }
    if (job.printer.printerState() == QPrinter::Error) return QStringLiteral("印刷中にエラーが起きました。");
    return QString();
}

QString QtBackend::printObject(const PrinterSetup& setup, ObjId id) {
    QWidget* w = items_.value(id).kind == Kind::Window ? containerWidget(id) : widget(id);
    if (!w) return QStringLiteral("印刷するものがありません。");
    if (auto* rich = dynamic_cast<RichTextEdit*>(w)) {
        if (!job_) {
            if (QString why = openDocument(setup); !why.isEmpty()) return why;
        }
        return printRichText(*rich->document());
    }
    const QPixmap picture = w->grab();
    if (!job_) {
        if (QString why = openDocument(setup); !why.isEmpty()) return why;
    }
    PrintJob& job = *job_;
    const double width = job.area().width(), height = job.area().height();
    // As large as on the screen, smaller when the page is smaller.
    const double screenDpi = w->logicalDpiX() > 0 ? w->logicalDpiX() : 96;
    double scale = job.printer.resolution() / screenDpi;
    QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio() * scale;
    if (size.width() > width || size.height() > height - job.y) {
        size.scale(QSizeF(width, std::max(height - job.y, height / 4)), Qt::KeepAspectRatio);
    }
    if (job.y + size.height() > height && job.y > 0 && !job.nextPage())
        return QStringLiteral("新しいページを始められません。");
    job.painter.drawPixmap(QRectF(QPointF(0, job.y), size), picture, QRectF(picture.rect()));
    job.y += size.height();
    return QString();
}

// A rich-text box's text with its formatting: a copy of its document laid
// out for the page (the box and its selection stay as they are), from a new
// page when something is printed already.
QString QtBackend::printRichText(const QTextDocument& source) {
    PrintJob& job = *job_;
    const double width = job.area().width(), height = job.area().height();
    std::unique_ptr<QTextDocument> doc(source.clone());
    doc->documentLayout()->setPaintDevice(&job.printer);
    doc->setDocumentMargin(0);
    doc->setPageSize(QSizeF(width, height));
    if (job.y > 0 && !job.nextPage()) return QStringLiteral("新しいページを始められません。");
    const int pages = doc->pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !job.nextPage()) return QStringLiteral("新しいページを始められません。");
        job.painter.save();
        job.painter.translate(0, -i * height);
        doc->drawContents(&job.painter, QRectF(0, i * height, width, height));
        job.painter.restore();
    }
    job.y = doc->size().height() - (pages - 1) * height;
    if (job.printer.printerState() == QPrinter::Error) return QStringLiteral("印刷中にエラーが起きました。");
    return QString();
}

QString QtBackend::endDocument() {
    if (!job_) return QString();
    std::unique_ptr<PrintJob> job = std::move(job_);
    job->painter.end();
    if (job->printer.printerState() == QPrinter::Error) return QStringLiteral("印刷を終えられませんでした。");
    return QString();
}

bool QtBackend::documentOpen() const { return job_ != nullptr; }

int QtBackend::currentPage() const { return job_ ? job_->page : 0; }

}  // namespace vks::gui

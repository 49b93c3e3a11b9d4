// Printing with the toolkit's print support: the system's printers (CUPS)
// and PDF files. Text is wrapped to the page and flows onto new pages;
// windows and pictures print as what they show.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QFontMetricsF>
#include <QPrinterInfo>
#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QTextLayout>

#include "gui/qt/qt_backend.h"
#include "gui/qt/qt_print_worker.h"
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

QStringList QtBackend::printerNames() const { return systemPrinterNames(); }

QStringList systemPrinterNames() {
    QStringList names = QPrinterInfo::availablePrinterNames();
    const QString preferred = QPrinterInfo::defaultPrinterName();
    if (names.removeAll(preferred) > 0) names.prepend(preferred);
    names.removeAll(QStringLiteral("PDF"));
    names.append(QStringLiteral("PDF"));
    return names;
}

namespace {

QString openJob(std::unique_ptr<PrintJob>& slot, const PrinterSetup& setup) {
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
    slot = std::move(job);
    return QString();
}

QString stateOf(const PrintJob& job) {
    if (job.printer.printerState() == QPrinter::Error) return QStringLiteral("印刷中にエラーが起きました。");
    return QString();
}

QFont fontOf(const PrintFont& font) {
    QFont f = font.name.isEmpty() ? QGuiApplication::font() : QFont(font.name);
    f.setPointSizeF(font.size > 0 ? font.size : 10);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setStrikeOut(font.strike);
    return f;
}

constexpr auto kNoNewPage = "新しいページを始められません。";

}  // namespace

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

QString PrintSession::open(const PrinterSetup& setup) {
    if (job_) return QString();
    return openJob(job_, setup);
}

QString PrintSession::text(const PrinterSetup& setup, const QString& text, const PrintFont& font, bool newPage) {
    if (QString why = open(setup); !why.isEmpty()) return why;
    PrintJob& job = *job_;
    QPainter& p = job.painter;
    const double width = job.area().width(), height = job.area().height();
    if (newPage && !job.nextPage()) return QString::fromUtf8(kNoNewPage);
    const QFont f = fontOf(font);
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
            if (job.y + line.height() > height && job.y > 0 && !job.nextPage()) return QString::fromUtf8(kNoNewPage);
            line.draw(&p, QPointF(0, job.y - line.y()));
            job.y += line.height();
        }
    }
    return stateOf(job);
}

QString PrintSession::image(const PrinterSetup& setup, const QImage& picture, double screenDpi) {
    if (QString why = open(setup); !why.isEmpty()) return why;
    PrintJob& job = *job_;
    const double width = job.area().width(), height = job.area().height();
    // As large as on the screen, smaller when the page is smaller.
    const double scale = job.printer.resolution() / (screenDpi > 0 ? screenDpi : 96);
    QSizeF size = QSizeF(picture.size()) / picture.devicePixelRatio() * scale;
    if (size.width() > width || size.height() > height - job.y) {
        size.scale(QSizeF(width, std::max(height - job.y, height / 4)), Qt::KeepAspectRatio);
    }
    if (job.y + size.height() > height && job.y > 0 && !job.nextPage()) return QString::fromUtf8(kNoNewPage);
    job.painter.drawImage(QRectF(QPointF(0, job.y), size), picture, QRectF(picture.rect()));
    job.y += size.height();
    return stateOf(job);
}

// A rich-text box's text with its formatting: a copy of its document laid
// out for the page (the box and its selection stay as they are), from a new
// page when something is printed already.
QString PrintSession::richText(const PrinterSetup& setup, const QTextDocument& source) {
    if (QString why = open(setup); !why.isEmpty()) return why;
    PrintJob& job = *job_;
    const double width = job.area().width(), height = job.area().height();
    std::unique_ptr<QTextDocument> doc(source.clone());
    doc->documentLayout()->setPaintDevice(&job.printer);
    doc->setDocumentMargin(0);
    doc->setPageSize(QSizeF(width, height));
    if (job.y > 0 && !job.nextPage()) return QString::fromUtf8(kNoNewPage);
    const int pages = doc->pageCount();
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !job.nextPage()) return QString::fromUtf8(kNoNewPage);
        job.painter.save();
        job.painter.translate(0, -i * height);
        doc->drawContents(&job.painter, QRectF(0, i * height, width, height));
        job.painter.restore();
    }
    job.y = doc->size().height() - (pages - 1) * height;
    return stateOf(job);
}

// The drawing words on the printer: points on the page, whatever the
// printer's resolution; text in the printer's font at its own size.
QString PrintSession::drawing(const PrinterSetup& setup, const PrintDrawing& d, QPointF* after) {
    if (QString why = open(setup); !why.isEmpty()) return why;
    PrintJob& job = *job_;
    QPainter& p = job.painter;
    const double dots = job.printer.resolution() / 72.0;
    const QColor color = QColor(QRgb(d.rgb | 0xFF000000u));
    p.save();
    if (d.shape == PrintDrawing::Text) {
        const QFont f = fontOf(d.font);
        const QFontMetricsF metrics(f, &job.printer);
        p.setFont(f);
        p.setPen(color);
        QString body = d.text;
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        const QStringList lines = body.split(u'\n');
        double y = d.y;
        for (const QString& line : lines) {
            p.drawText(QPointF(d.x * dots, y * dots + metrics.ascent()), line);
            y += metrics.height() / dots;
        }
        if (after) {
            *after = lines.size() == 1 ? QPointF(d.x + metrics.horizontalAdvance(lines[0]) / dots, d.y) : QPointF(d.x, y);
        }
        p.restore();
        return stateOf(job);
    }
    p.scale(dots, dots);
    QPen pen(color);
    pen.setWidthF(std::max(d.width, 0.1));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    switch (d.shape) {
    case PrintDrawing::Line: p.drawLine(QPointF(d.x, d.y), QPointF(d.x2, d.y2)); break;
    case PrintDrawing::Ellipse:
        if (d.filled) p.setBrush(color);
        p.drawEllipse(QRectF(d.x, d.y, d.x2, d.y2).normalized());
        break;
    case PrintDrawing::Box: {
        const QRectF r = QRectF(QPointF(d.x, d.y), QPointF(d.x2, d.y2)).normalized();
        if (d.filled) p.fillRect(r, color);
        else p.drawRect(r);
        break;
    }
    case PrintDrawing::Dot: {
        const double r = std::max(d.width, 1.0) / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(d.x, d.y), r, r);
        break;
    }
    case PrintDrawing::Picture: {
        const QImage picture = QImage::fromData(d.picture, "PNG");
        const QRect part = d.part.isEmpty() ? picture.rect() : d.part.intersected(picture.rect());
        if (!picture.isNull() && !part.isEmpty() && d.x2 > 0 && d.y2 > 0)
            p.drawImage(QRectF(d.x, d.y, d.x2, d.y2), picture, QRectF(part));
        break;
    }
    case PrintDrawing::Text: break;
    }
    p.restore();
    return stateOf(job);
}

namespace {

// The toolkit says nothing when a PDF file could not be written to its end
// (a full disk): a whole file ends with its end-of-file mark. A device or
// a pipe cannot be read back, and is taken as written.
bool wholePdf(const QString& file) {
    if (!QFileInfo(file).isFile()) return true;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16 || !f.seek(f.size() - 16)) return false;
    return f.read(16).contains("%%EOF");
}

}  // namespace

QString PrintSession::end() {
    if (!job_) return QString();
    std::unique_ptr<PrintJob> job = std::move(job_);
    job->painter.end();
    if (job->printer.printerState() == QPrinter::Error) return QStringLiteral("印刷を終えられませんでした。");
    const QString file = job->printer.outputFileName();
    if (job->printer.outputFormat() == QPrinter::PdfFormat && !wholePdf(file))
        return QStringLiteral("「%1」に書き込めません。").arg(file);
    return QString();
}

int PrintSession::page() const { return job_ ? job_->page : 0; }

// The Qt backend hands the pieces of its documents to the print worker
// (gui/qt/qt_print_worker.h): what a statement prints is taken as it is
// now (a window's picture, a copy of a rich text) and written on the
// printing thread while the script goes on. A piece written before that
// failed is reported by the next print statement (its own piece is handed
// over all the same), or when the run ends.
QString QtBackend::printText(const PrinterSetup& setup, const QString& text, const PrintFont& font, bool newPage) {
    if (QString why = printing_->begin(setup); !why.isEmpty()) return why;
    printing_->post([setup, text, font, newPage](PrintSession& s) { return s.text(setup, text, font, newPage); });
    return printing_->takeFailure();
}

QString QtBackend::printObject(const PrinterSetup& setup, ObjId id) {
    QWidget* w = items_.value(id).kind == Kind::Window ? containerWidget(id) : widget(id);
    if (!w) return QStringLiteral("印刷するものがありません。");
    if (QString why = printing_->begin(setup); !why.isEmpty()) return why;
    if (auto* rich = dynamic_cast<RichTextEdit*>(w)) {
        // A copy of the box's document for the printing thread; the last
        // hold on it goes there, with the piece.
        std::shared_ptr<QTextDocument> copy(rich->document()->clone());
        copy->moveToThread(printing_->thread());
        printing_->post([setup, copy = std::move(copy)](PrintSession& s) { return s.richText(setup, *copy); });
        return printing_->takeFailure();
    }
    const QImage picture = w->grab().toImage();
    const double dpi = w->logicalDpiX();
    printing_->post([setup, picture, dpi](PrintSession& s) { return s.image(setup, picture, dpi); });
    return printing_->takeFailure();
}

QString QtBackend::printPicture(const PrinterSetup& setup, const QByteArray& png) {
    const QImage picture = QImage::fromData(png, "PNG");
    if (picture.isNull()) return QStringLiteral("印刷する絵を読めません。");
    if (QString why = printing_->begin(setup); !why.isEmpty()) return why;
    printing_->post([setup, picture](PrintSession& s) { return s.image(setup, picture, 96); });
    return printing_->takeFailure();
}

// Text drawn on the printer answers where it leaves the pen: the statement
// waits for it (the window does not). A drawing answers only its own
// failure: a failure answered stops the drawings of the statement.
QString QtBackend::printDrawing(const PrinterSetup& setup, const PrintDrawing& drawing, QPointF* after) {
    if (QString why = printing_->begin(setup); !why.isEmpty()) return why;
    if (!after) {
        printing_->post([setup, drawing](PrintSession& s) { return s.drawing(setup, drawing, nullptr); });
        return QString();
    }
    QPointF at = *after;
    const QString why = printing_->run([setup, drawing, &at](PrintSession& s) { return s.drawing(setup, drawing, &at); });
    if (why.isEmpty()) *after = at;
    return why;
}

QString QtBackend::endDocument() {
    printing_->end();
    return QString();
}

bool QtBackend::documentOpen() const { return printing_->isOpen(); }

int QtBackend::currentPage() const { return printing_->page(); }

QString QtBackend::finishPrinting() {
    printing_->finish();
    return printing_->takeFailure();
}

}  // namespace vks::gui

// The printer as a drawing target (場所は　プリンタ): lines, boxes, ellipses,
// dots, text and stamps go onto the page of the open document in points, at
// the printer's own resolution. The first drawing begins a document (the PDF
// printer asks for its file); 印刷 of an empty text or the end of the run
// finishes it. There is nothing to read back or fill on paper.
#include "engine/vks.h"
#include "gui/dialogs.h"
#include "gui/gui_objects.h"
#include "media/surface.h"

namespace vks::gui {
namespace {

class PrinterSurface final : public draw::Surface {
public:
    explicit PrinterSurface(GuiObjects& g) : g_(g) {}

    QSize size() const override { return printerPageSize(g_).toSize(); }
    void grow(QSize) override {}
    void resize(QSize) override {}
    void clear() override {}

    void line(double x1, double y1, double x2, double y2, quint32 rgb, double width) override {
        PrintDrawing d = shape(PrintDrawing::Line, rgb, width);
        d.x = x1, d.y = y1, d.x2 = x2, d.y2 = y2;
        send(d);
    }
    void ellipse(double x, double y, double w, double h, quint32 rgb, double width, bool filled) override {
        PrintDrawing d = shape(PrintDrawing::Ellipse, rgb, width);
        d.x = x, d.y = y, d.x2 = w, d.y2 = h, d.filled = filled;
        send(d);
    }
    void box(double x1, double y1, double x2, double y2, quint32 rgb, double width, bool filled) override {
        PrintDrawing d = shape(PrintDrawing::Box, rgb, width);
        d.x = x1, d.y = y1, d.x2 = x2, d.y2 = y2, d.filled = filled;
        send(d);
    }
    void dot(double x, double y, quint32 rgb, double width) override {
        PrintDrawing d = shape(PrintDrawing::Dot, rgb, width);
        d.x = x, d.y = y;
        send(d);
    }
    // Text prints in the printer's font (its フォント名, フォントサイズ ...), in the pen's colour.
    QPointF text(double x, double y, const QString& text, quint32 rgb, const draw::TextStyle&) override {
        PrintDrawing d = shape(PrintDrawing::Text, rgb, 1);
        d.x = x, d.y = y, d.text = text;
        d.font = printerState().font;
        QPointF after(x, y);
        send(d, &after);
        return after;
    }
    void flood(int, int, quint32) override {}
    void paint(const Surface& source, double x, double y, double w, double h) override {
        const QSize size = source.size();
        if (w < 0 || h < 0) w = size.width(), h = size.height();
        picture(source, QRect(), x, y, w, h);
    }
    // 画像コピー to the printer: the source's area, without a raster operation.
    void blit(const Surface& source, QRect from, QRect to, quint32, quint32, quint32) override {
        picture(source, from, to.x(), to.y(), to.width(), to.height());
    }
    quint32 pixel(int, int) const override { return 0; }
    bool load(const QString&, int, QString* reason) override {
        if (reason) *reason = QStringLiteral("プリンタには絵を読み込めません。");
        return false;
    }
    bool loadData(const QByteArray&, int, QString* reason) override { return load(QString(), 0, reason); }
    QByteArray encode(const char*, quint32, int, bool) const override { return {}; }
    void makeTurtle(double) override {}
    bool effect(const draw::EffectArgs&) override { return false; }
    bool pixels(Pixels*) override { return false; }
    const QImage* image() const override { return nullptr; }

private:
    static PrintDrawing shape(PrintDrawing::Shape kind, quint32 rgb, double width) {
        PrintDrawing d;
        d.shape = kind;
        d.rgb = rgb & 0xFFFFFF;
        d.width = width;
        return d;
    }

    void picture(const Surface& source, QRect part, double x, double y, double w, double h) {
        if (w <= 0 || h <= 0) return;
        PrintDrawing d = shape(PrintDrawing::Picture, 0, 1);
        d.picture = source.encode("png", kKeepTransparency, -1, false);
        if (d.picture.isEmpty()) return;
        d.part = part;
        d.x = x, d.y = y, d.x2 = w, d.y2 = h;
        send(d);
    }

    void send(const PrintDrawing& d, QPointF* after = nullptr) {
        PrinterState& state = printerState();
        if (state.drawingRefused) return;
        Backend& b = g_.backend();
        if (!b.documentOpen() && !DialogRunner(g_).prepareDocument()) {
            state.drawingRefused = true;
            return;
        }
        if (const QString why = b.printDrawing(printerSetup(g_), d, after); !why.isEmpty()) {
            // One message for a document that cannot be drawn in, not one for every line.
            state.drawingRefused = true;
            g_.engine().reportError(301, Icon::Warning, why);
        }
    }

    static constexpr quint32 kKeepTransparency = 0xFFFFFFFFu;
    GuiObjects& g_;
};

}  // namespace

std::unique_ptr<draw::Surface> makePrinterSurface(GuiObjects& g) { return std::make_unique<PrinterSurface>(g); }

}  // namespace vks::gui

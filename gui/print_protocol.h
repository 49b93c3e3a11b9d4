// The print helper process: a run without windows prints through a second
// copy of the program that opens the toolkit without a display and writes
// the document (a PDF file or a job for a system printer). The run sends it
// one request at a time on its input and reads one answer for each on its
// output, both as QDataStream records with a length in front.
#pragma once
#include <QBuffer>
#include <QDataStream>
#include <QIODevice>

#include "gui/backend.h"

namespace vks::gui {

// The records as they travel (next to their types, so that they are found).
inline QDataStream& operator<<(QDataStream& s, const PrinterSetup& p) {
    s << p.name << p.file << qint32(p.orientation) << qint32(p.paper) << qint32(p.copies) << qint32(p.duplex)
      << p.monochrome << qint32(p.resolution) << qint32(p.zoom);
    for (double m : p.margins) s << m;
    return s;
}
inline QDataStream& operator>>(QDataStream& s, PrinterSetup& p) {
    qint32 orientation, paper, copies, duplex, resolution, zoom;
    s >> p.name >> p.file >> orientation >> paper >> copies >> duplex >> p.monochrome >> resolution >> zoom;
    for (double& m : p.margins) s >> m;
    p.orientation = orientation, p.paper = paper, p.copies = copies, p.duplex = duplex;
    p.resolution = resolution, p.zoom = zoom;
    return s;
}
inline QDataStream& operator<<(QDataStream& s, const PrintFont& f) {
    return s << f.name << f.size << f.bold << f.italic << f.underline << f.strike << f.color;
}
inline QDataStream& operator>>(QDataStream& s, PrintFont& f) {
    return s >> f.name >> f.size >> f.bold >> f.italic >> f.underline >> f.strike >> f.color;
}
inline QDataStream& operator<<(QDataStream& s, const PrintDrawing& d) {
    return s << quint8(d.shape) << d.x << d.y << d.x2 << d.y2 << d.rgb << d.width << d.filled << d.text << d.font
             << d.picture << d.part;
}
inline QDataStream& operator>>(QDataStream& s, PrintDrawing& d) {
    quint8 shape = 0;
    s >> shape >> d.x >> d.y >> d.x2 >> d.y2 >> d.rgb >> d.width >> d.filled >> d.text >> d.font >> d.picture >> d.part;
    d.shape = shape <= PrintDrawing::Picture ? PrintDrawing::Shape(shape) : PrintDrawing::Line;
    return s;
}
}  // namespace vks::gui

namespace vks::gui::print {

// The variable that makes the program a print helper.
inline constexpr char kHelperVariable[] = "VAKUSU_PRINT_HELPER";

enum class Op : qint32 { Printers = 1, Text, Picture, Drawing, End };

// An answer: the reason of a failure (empty when done), the page the
// document is on, where text left the pen, the printers (for Printers).
struct Answer {
    QString failure;
    qint32 page = 0;
    QPointF after;
    QStringList printers;
};

inline QDataStream& operator<<(QDataStream& s, const Answer& a) { return s << a.failure << a.page << a.after << a.printers; }
inline QDataStream& operator>>(QDataStream& s, Answer& a) { return s >> a.failure >> a.page >> a.after >> a.printers; }

// A record: its length (32 bits), then its bytes.
inline QByteArray frame(const QByteArray& body) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << quint32(body.size());
    return out + body;
}

// The largest record either side accepts (a page-sized picture fits many times).
inline constexpr quint32 kMaxRecord = 256u << 20;

}  // namespace vks::gui::print

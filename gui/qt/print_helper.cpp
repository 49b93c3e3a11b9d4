// The print helper's side (gui/print_protocol.h): a copy of the program
// without a display that writes the documents of a run without windows.
#include <QFile>
#include <QImage>

#include "gui/print_protocol.h"
#include "gui/qt/qt_module.h"
#include "gui/qt/qt_services.h"

namespace vks::gui {

namespace {

// A single read may return only part of the data, so it loops until size bytes have arrived. End
// of input or an error returns false, and the caller then stops serving.
bool readExactly(QFile& in, char* to, qint64 size) {
    while (size > 0) {
        const qint64 n = in.read(to, size);
        if (n <= 0) return false;
        to += n;
        size -= n;
    }
    return true;
}

// Every request starts with the operation and the printer setup; each operation then reads its own
// fields from the same stream. An operation value that matches no case is answered with just the
// page number.
print::Answer serve(PrintSession& session, QDataStream& s) {
    using print::Op;
    qint32 op = 0;
    PrinterSetup setup;
    s >> op >> setup;
    print::Answer a;
    switch (Op(op)) {
    case Op::Printers: a.printers = systemPrinterNames(); break;
    case Op::Text: {
        QString text;
        PrintFont font;
        bool newPage = false;
        s >> text >> font >> newPage;
        // If the stream ran short or was malformed, nothing is printed, and this case sets no
        // failure text.
        if (s.status() == QDataStream::Ok) a.failure = session.text(setup, text, font, newPage);
        break;
    }
    case Op::Picture: {
        QByteArray png;
        double dpi = 96;
        s >> png >> dpi;
        // The picture travels as PNG bytes; undecodable bytes and a broken stream get the same
        // failure text.
        const QImage picture = QImage::fromData(png, "PNG");
        if (s.status() == QDataStream::Ok && !picture.isNull()) a.failure = session.image(setup, picture, dpi);
        else a.failure = QStringLiteral("印刷する絵を読めません。");
        break;
    }
    case Op::Drawing: {
        PrintDrawing d;
        s >> d;
        if (s.status() == QDataStream::Ok) a.failure = session.drawing(setup, d, &a.after);
        break;
    }
    case Op::End: a.failure = session.end(); break;
    }
    // Every answer reports the session's page, whatever the operation.
    a.page = session.page();
    return a;
}

}  // namespace

// The request loop on the helper's side: the helper exits once its input ends or a record is bad,
// and returns 1 only when it cannot open its standard streams.
int runPrintHelper() {
    QFile in, out;
    // Descriptors 0 and 1 are read and written unbuffered, so each answer is sent as soon as it is
    // written.
    if (!in.open(0, QIODevice::ReadOnly | QIODevice::Unbuffered) || !out.open(1, QIODevice::WriteOnly | QIODevice::Unbuffered))
        return 1;
    PrintSession session;
    for (;;) {
        char head[4];
        if (!readExactly(in, head, 4)) break;
        // The four head bytes are a big-endian length; for example, bytes 00 00 01 02 give 256 + 2
        // = 258 bytes of body.
        const quint32 size = quint32(uchar(head[0])) << 24 | quint32(uchar(head[1])) << 16 | quint32(uchar(head[2])) << 8 |
                             quint32(uchar(head[3]));
        // An oversized length ends the loop instead of allocating it.
        if (size > print::kMaxRecord) break;
        QByteArray body(qsizetype(size), Qt::Uninitialized);
        if (!readExactly(in, body.data(), size)) break;
        QDataStream s(body);
        QByteArray answer;
        QDataStream a(&answer, QIODevice::WriteOnly);
        a << serve(session, s);
        const QByteArray record = print::frame(answer);
        // A short write means the other side is gone, so serving stops.
        if (out.write(record) != record.size()) break;
    }
    // The run is over (or gone): what was printed is not lost.
    session.end();
    return 0;
}

}  // namespace vks::gui

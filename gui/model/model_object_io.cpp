// Text search, picture files and docking for headless objects.
#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include "gui/model/model_backend.h"
#include "gui/dock_layout.h"

namespace vks::gui {
namespace {

quint32 crc32Of(const QByteArray& data) {
    static quint32 table[256];
    static bool ready = false;
    if (!ready) {
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[n] = c;
        }
        ready = true;
    }
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data) c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendBig32(QByteArray* out, quint32 v) {
    char b[4];
    qToBigEndian(v, b);
    out->append(b, 4);
}

void appendLittle(QByteArray* out, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->append(char((v >> (8 * i)) & 0xFF));
}

void appendChunk(QByteArray* out, const char* type, const QByteArray& data) {
    appendBig32(out, quint32(data.size()));
    QByteArray body(type, 4);
    body += data;
    out->append(body);
    appendBig32(out, crc32Of(body));
}

// An RGB picture of one colour, width × height, as PNG.
QByteArray solidPng(int w, int h, quint8 r, quint8 g, quint8 b) {
    QByteArray raw;
    raw.reserve((w * 3 + 1) * h);
    for (int y = 0; y < h; ++y) {
        raw.append(char(0));  // no filter
        for (int x = 0; x < w; ++x) {
            raw.append(char(r));
            raw.append(char(g));
            raw.append(char(b));
        }
    }
    QByteArray header;
    appendBig32(&header, quint32(w));
    appendBig32(&header, quint32(h));
    header.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0));
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(&png, "IHDR", header);
    appendChunk(&png, "IDAT", qCompress(raw, 9).mid(4));  // qCompress puts a length before the zlib stream
    appendChunk(&png, "IEND", QByteArray());
    return png;
}

// The same as a 24-bit bitmap file.
QByteArray solidBmp(int w, int h, quint8 r, quint8 g, quint8 b) {
    const int stride = (w * 3 + 3) / 4 * 4;
    QByteArray bmp("BM");
    appendLittle(&bmp, quint32(54 + stride * h), 4);
    appendLittle(&bmp, 0, 4);
    appendLittle(&bmp, 54, 4);
    appendLittle(&bmp, 40, 4);
    appendLittle(&bmp, quint32(w), 4);
    appendLittle(&bmp, quint32(h), 4);
    appendLittle(&bmp, 1, 2);
    appendLittle(&bmp, 24, 2);
    appendLittle(&bmp, 0, 4);
    appendLittle(&bmp, quint32(stride * h), 4);
    appendLittle(&bmp, 2835, 4);
    appendLittle(&bmp, 2835, 4);
    appendLittle(&bmp, 0, 4);
    appendLittle(&bmp, 0, 4);
    QByteArray row;
    for (int x = 0; x < w; ++x) row.append(char(b)).append(char(g)).append(char(r));
    row.append(QByteArray(stride - w * 3, 0));
    for (int y = 0; y < h; ++y) bmp.append(row);
    return bmp;
}

}  // namespace

void ModelBackend::showFind(ObjId id, const QString& find, const QString&, bool) {
    if (!hasObject(id) || find.isEmpty()) return;
    const QString text = get(id, Prop::Text).toString();
    const int from = get(id, Prop::SelStart).toInt() + get(id, Prop::SelLength).toInt();
    const qsizetype at = text.indexOf(find, from, Qt::CaseInsensitive);
    if (at < 0) return;
    set(id, Prop::SelStart, int(at));
    set(id, Prop::SelLength, int(find.size()));
}

bool ModelBackend::savePicture(ObjId id, const QString& file, int) {
    if (!hasObject(id)) return false;
    const QSize size = kindOf(id) == Kind::Window ? clientSize(id) : QSize(geometry(id).w, geometry(id).h);
    if (size.width() <= 0 || size.height() <= 0) return false;
    const qint32 colour = get(id, Prop::BackColor).toInt();
    // System colours stand for the light grey of window faces here.
    const quint32 bgr = colour < 0 ? 0xF0F0F0u : quint32(colour);
    const quint8 r = bgr & 0xFF, g = (bgr >> 8) & 0xFF, b = (bgr >> 16) & 0xFF;
    const QString lower = file.toLower();
    QByteArray data;
    if (lower.endsWith(QStringLiteral(".png"))) data = solidPng(size.width(), size.height(), r, g, b);
    else if (lower.endsWith(QStringLiteral(".jpg")) || lower.endsWith(QStringLiteral(".jpeg"))) return false;
    else data = solidBmp(size.width(), size.height(), r, g, b);
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(data) == data.size() && out.commit();
}

Rect ModelBackend::dockedPlace(ObjId id, const Rect& wanted) const {
    const int dock = props_.get(id, Prop::Dock).toInt();
    const ObjId parent = parentOf(id);
    if (dock == 0 || !hasObject(parent)) return wanted;
    const QSize area = kindOf(parent) == Kind::Window ? clientSize(parent) : QSize(geometry(parent).w, geometry(parent).h);
    return dockedRect(dock, wanted, area);
}

void ModelBackend::redock(ObjId parent) {
    for (auto it = objs_.cbegin(); it != objs_.cend(); ++it) {
        if (it->parent != parent || it.key() == parent || props_.get(it.key(), Prop::Dock).toInt() == 0) continue;
        const ObjId child = it.key();
        const Rect place = dockedPlace(child, it->geometry);
        if (place == it->geometry) continue;
        setGeometry(child, place);
        return redock(parent);  // the table may have changed under the iterator
    }
}

}  // namespace vks::gui

// Writing LZH archives: level-2 headers with names in CP932 (as LZH tools
// expect them), files compressed with -lh5- (stored as -lh0- when that is
// not smaller), folders as -lhd- entries.
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>


#include "platform/archive_api.h"
#include "platform/archive_files.h"
#include "platform/lh5_encoder.h"
#include "platform/text_codec.h"

namespace vks {
namespace {

void put16(QByteArray& out, unsigned v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& out, quint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// One extended header: its type, its data, and room for the next one's size.
void putExtended(QByteArray& out, char type, const QByteArray& data) {
    // The size of this header was written in front of it by the one before.
    out.append(type);
    out.append(data);
    put16(out, 0);  // filled in when another one follows
}

QByteArray header(const char* method, quint32 packed, quint32 original, quint32 mtime, quint16 crc,
                  const QByteArray& name, const QByteArray& folder) {
    QByteArray h;
    put16(h, 0);  // the header's size, set below
    h.append(method, 5);
    put32(h, packed);
    put32(h, original);
    put32(h, mtime);
    h.append(char(0x20));
    h.append(char(2));  // level
    put16(h, crc);
    h.append('M');
    struct Extended {
        char type;
        QByteArray data;
    };
    QList<Extended> extended{{char(0x00), QByteArray(2, '\0')}, {char(0x01), name}};
    if (!folder.isEmpty()) extended.append({char(0x02), folder});
    qsizetype sizeAt = h.size();
    put16(h, 0);
    for (const Extended& x : extended) {
        const unsigned size = unsigned(1 + x.data.size() + 2);
        h[sizeAt] = char(size & 0xFF);
        h[sizeAt + 1] = char(size >> 8);
        putExtended(h, x.type, x.data);
        sizeAt = h.size() - 2;
    }
    // A size whose low byte is 0 would read as the end of the archive.
    if ((h.size() & 0xFF) == 0) h.append('\0');
    h[0] = char(h.size() & 0xFF);
    h[1] = char((h.size() >> 8) & 0xFF);
    const quint16 headerCrc = lzhCrc16(h);
    const qsizetype crcAt = 24 + 2 + 1;  // fixed part, first size, type of the CRC header
    h[crcAt] = char(headerCrc & 0xFF);
    h[crcAt + 1] = char(headerCrc >> 8);
    return h;
}

// The folder part as LZH stores it: parts each followed by 0xFF.
QByteArray folderField(const QStringList& parts) {
    QByteArray out;
    for (const QString& part : parts) {
        out.append(encodeCp932(part));
        out.append(char(0xFF));
    }
    return out;
}

// One entry: a folder (data null) or a file, named by its parts.
QByteArray entryBytes(QStringList parts, const QByteArray* data, quint32 mtime) {
    if (!data) return header("-lhd-", 0, 0, mtime, 0, QByteArray(), folderField(parts));
    const QString name = parts.takeLast();
    QByteArray packed = data->isEmpty() ? QByteArray() : encodeLh5(*data);
    const bool stored = data->isEmpty() || packed.size() >= data->size();
    if (stored) packed = *data;
    QByteArray entry = header(stored ? "-lh0-" : "-lh5-", quint32(packed.size()), quint32(data->size()), mtime,
                              lzhCrc16(*data), encodeCp932(name), folderField(parts));
    entry.append(packed);
    return entry;
}

// The entries of an archive that exists, except those written again, as
// they are added: LZH's "a" adds to an archive.
bool keepOldEntries(const QString& archivePath, const QSet<QString>& replaced, QIODevice* out, QString* error) {
    const ArchiveApi& A = archiveApi();
    Utf8NamesScope names;
    struct archive* in = A.archive_read_new();
    A.archive_read_support_format_all(in);
    A.archive_read_set_format_option(in, "lha", "hdrcharset", "CP932");
    bool ok = A.archive_read_open_filename(in, QFile::encodeName(archivePath).constData(), 1 << 16) == ARCHIVE_OK;
    struct archive_entry* entry = nullptr;
    int r = ARCHIVE_OK;
    while (ok && (r = A.archive_read_next_header(in, &entry)) != ARCHIVE_EOF && r >= ARCHIVE_WARN) {
        const char* utf8 = A.archive_entry_pathname_utf8(entry);
        const QString name = utf8 ? QString::fromUtf8(utf8) : QString();
        const bool folder = A.archive_entry_filetype(entry) == AE_IFDIR;
        if (name.isEmpty() || replaced.contains(name) || replaced.contains(name + u'/')) continue;
        QByteArray data;
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int d;
        while ((d = A.archive_read_data_block(in, &block, &size, &offset)) == ARCHIVE_OK)
            data.append(static_cast<const char*>(block), qsizetype(size));
        const QByteArray bytes = entryBytes(name.split(u'/', Qt::SkipEmptyParts), folder ? nullptr : &data,
                                            quint32(A.archive_entry_mtime(entry)));
        ok = d >= ARCHIVE_WARN && out->write(bytes) == bytes.size();
    }
    if (!ok || r < ARCHIVE_WARN) {
        const char* why = A.archive_error_string(in);
        *error = why ? QString::fromUtf8(why) : QStringLiteral("「%1」を読めません").arg(archivePath);
        ok = false;
    }
    A.archive_read_free(in);
    return ok;
}

}  // namespace

bool writeLzh(const QString& archivePath, const QList<PackItem>& items, const KeepGoing& keepGoing, QString* error) {
    QTemporaryFile temp(QFileInfo(archivePath).absolutePath() + QStringLiteral("/.vakusu-pack-XXXXXX"));
    if (!temp.open()) {
        *error = QStringLiteral("「%1」を書けません（%2）").arg(archivePath, temp.errorString());
        return false;
    }
    if (QFileInfo::exists(archivePath)) {
        QSet<QString> names;
        for (const PackItem& item : items) names.insert(item.name);
        if (!keepOldEntries(archivePath, names, &temp, error)) return false;
    }
    for (const PackItem& item : items) {
        if (keepGoing && !keepGoing()) {
            *error = QStringLiteral("中止しました");
            return false;
        }
        const QFileInfo info(item.source);
        const QStringList parts = item.name.split(u'/', Qt::SkipEmptyParts);
        if (info.isSymLink() || parts.isEmpty()) continue;
        const quint32 mtime = quint32(info.lastModified().toSecsSinceEpoch());
        QByteArray data;
        if (!info.isDir()) {
            QFile file(item.source);
            if (!file.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("「%1」を読めません（%2）").arg(item.source, file.errorString());
                return false;
            }
            data = file.readAll();
        }
        const QByteArray entry = entryBytes(parts, info.isDir() ? nullptr : &data, mtime);
        if (temp.write(entry) != entry.size()) {
            *error = QStringLiteral("「%1」を書けません（%2）").arg(archivePath, temp.errorString());
            return false;
        }
    }
    if (!temp.putChar('\0') || !temp.flush()) {
        *error = QStringLiteral("「%1」を書けません（%2）").arg(archivePath, temp.errorString());
        return false;
    }
    return putArchiveInPlace(temp, archivePath, error);
}

}  // namespace vks

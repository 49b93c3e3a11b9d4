/*
 * Extracts one icon image from a Windows program file's resources and repackages it as the bytes
 * of a standalone .ico file. Reader gives bounds-checked little-endian reads that yield 0, or an
 * empty array, past the end of the data. Resources uses Reader in open() to find the section table
 * and the resource directory, then walks the resource tree through entries(), ofType(), find() and
 * data(). programIconFromBytes picks a group-icon resource, chooses one image from its directory,
 * fetches that image's icon resource and writes the .ico; programIcon only loads the file. open()
 * must succeed before any lookup, since base_ stays -1 until then.
 */
#include "gui/program_icons.h"

#include <QDataStream>
#include <QFile>
#include <QList>
#include <cstdlib>

namespace vks::gui {

namespace {

// Resource type numbers at the root of the resource tree. Group-icon entries list images whose
// pixels are stored as separate icon resources.
constexpr quint32 kIconType = 3, kGroupIconType = 14;
// Caps on the section count and on entries per directory, so a malformed header cannot drive a
// loop over millions of entries.
constexpr int kMaxSections = 96, kMaxEntries = 4096;
// Program files larger than this are not read for an icon.
constexpr qint64 kMaxFile = 256LL << 20;

// Any read that does not fit yields 0 or an empty array, so callers can chain reads from untrusted
// offsets and check the results afterwards. It holds a reference, so the array must outlive the
// reader.
class Reader {
public:
    explicit Reader(const QByteArray& b) : b_(b) {}
    // Written as n <= size - at rather than at + n <= size, so large offsets cannot overflow.
    // Example: with size 100 and at 96, n 4 passes and n 5 fails.
    bool has(qint64 at, qint64 n) const { return at >= 0 && n >= 0 && at <= b_.size() && n <= b_.size() - at; }
    quint32 u8(qint64 at) const { return has(at, 1) ? quint8(b_[at]) : 0; }
    // The low byte comes first: bytes 34 12 at `at` give 0x1234.
    quint32 u16(qint64 at) const { return u8(at) | u8(at + 1) << 8; }
    quint32 u32(qint64 at) const { return u16(at) | u16(at + 2) << 16; }
    QByteArray bytes(qint64 at, qint64 n) const { return has(at, n) ? b_.mid(at, n) : QByteArray(); }

private:
    const QByteArray& b_;
};

// One 40-byte section header: the section's address and size in the loaded image, and its offset
// and size in the file.
struct Section {
    quint32 va, vsize, raw, rawSize;
};

// A decoded 8-byte directory entry. The top bit of each word becomes `named` or `directory`, and
// the low 31 bits stay as `id` or `target`.
struct Entry {
    quint32 id;       // resource number (named entries: none)
    bool named;
    quint32 target;   // offset in the resource section
    bool directory;
};

class Resources {
public:
    Resources(const QByteArray& file) : r_(file) {}

    // The 32-bit word at 0x3C locates the signature. The optional-header magic picks where the
    // data-directory array starts, 112 or 96 bytes in, and any other magic fails. The third entry,
    // 16 bytes into that array, must exist and lie inside the optional header. The section table
    // follows the optional header. Any malformed step returns false and leaves base_ at -1.
    bool open() {
        if (r_.u16(0) != 0x5A4D) return false;   // "MZ"
        const qint64 pe = r_.u32(0x3C);
        if (!r_.has(pe, 24) || r_.u32(pe) != 0x00004550) return false;   // "PE\0\0"
        const int sections = int(r_.u16(pe + 6));
        const qint64 optional = pe + 24, optionalSize = r_.u16(pe + 20);
        const quint32 magic = r_.u16(optional);
        const qint64 directories = optional + (magic == 0x20B ? 112 : magic == 0x10B ? 96 : -1);
        if (directories < optional) return false;
        const quint32 count = r_.u32(directories - 4);
        if (count < 3 || !r_.has(directories + 16, 8) || directories + 24 > optional + optionalSize) return false;
        const quint32 rva = r_.u32(directories + 16);
        if (rva == 0 || sections <= 0 || sections > kMaxSections) return false;
        const qint64 table = optional + optionalSize;
        if (!r_.has(table, qint64(sections) * 40)) return false;
        // Header field order: virtual size at +8, address at +12, raw size at +16, raw offset at
        // +20.
        for (int i = 0; i < sections; ++i) {
            const qint64 s = table + qint64(i) * 40;
            sections_.append(Section{r_.u32(s + 12), r_.u32(s + 8), r_.u32(s + 20), r_.u32(s + 16)});
        }
        base_ = offsetOf(rva);
        return base_ >= 0;
    }

    // The file offset of an address of the loaded image; -1 outside the file.
    qint64 offsetOf(quint32 rva) const {
        for (const Section& s : sections_) {
            // The larger size is used, so an address in the part of a section that has no file
            // bytes matches here and is rejected below, instead of being tried against later
            // sections. Example: with va 0x1000, raw 0x400, rawSize 0x200 and vsize 0x300, rva
            // 0x1010 maps to 0x410 and rva 0x1250 gives -1.
            const quint64 span = std::max(s.vsize, s.rawSize);
            if (rva >= s.va && quint64(rva) < quint64(s.va) + span) {
                const quint64 into = rva - s.va;
                if (into >= s.rawSize) return -1;
                const qint64 at = qint64(s.raw) + qint64(into);
                return r_.has(at, 1) ? at : -1;
            }
        }
        return -1;
    }

    // The entries of the directory at an offset in the resource section.
    QList<Entry> entries(quint32 dir) const {
        QList<Entry> out;
        const qint64 at = base_ + dir;
        if (!r_.has(at, 16)) return out;
        // The named and numbered entry counts sit at +12 and +14 of the 16-byte header; the 8-byte
        // entries follow it.
        const int n = int(r_.u16(at + 12) + r_.u16(at + 14));
        if (n > kMaxEntries || !r_.has(at + 16, qint64(n) * 8)) return out;
        for (int i = 0; i < n; ++i) {
            const qint64 e = at + 16 + qint64(i) * 8;
            const quint32 name = r_.u32(e), to = r_.u32(e + 4);
            out.append(Entry{name & 0x7FFFFFFF, (name & 0x80000000u) != 0, to & 0x7FFFFFFF, (to & 0x80000000u) != 0});
        }
        return out;
    }

    // Only numbered entries match. The pointer points into `list`, so it is valid only while that
    // list lives.
    const Entry* find(const QList<Entry>& list, quint32 id) const {
        for (const Entry& e : list) {
            if (!e.named && e.id == id) return &e;
        }
        return nullptr;
    }

    // The data of a resource: the first language of a named resource.
    QByteArray data(const Entry& resource) const {
        // The language directory's first entry leads to a 16-byte data record. Its first word is
        // an image address and its second a byte count.
        if (!resource.directory) return {};
        const QList<Entry> languages = entries(resource.target);
        if (languages.isEmpty() || languages.front().directory) return {};
        const qint64 entry = base_ + languages.front().target;
        if (!r_.has(entry, 16)) return {};
        const qint64 at = offsetOf(r_.u32(entry));
        const quint32 size = r_.u32(entry + 4);
        return at < 0 ? QByteArray() : r_.bytes(at, size);
    }

    // Returns the names under the requested type in the root directory, or an empty list when that
    // type is absent or is not a directory.
    QList<Entry> ofType(quint32 type) const {
        for (const Entry& e : entries(0)) {
            if (!e.named && e.id == type && e.directory) return entries(e.target);
        }
        return {};
    }

private:
    Reader r_;
    QList<Section> sections_;
    qint64 base_ = -1;
};

}  // namespace

// Checks the extension only, ignoring case; the file's contents are not read.
bool isProgramFile(const QString& path) {
    const QString lower = path.toLower();
    return lower.endsWith(QStringLiteral(".exe")) || lower.endsWith(QStringLiteral(".dll")) || lower.endsWith(QStringLiteral(".cpl"));
}

// `ico` must point to an array; it is cleared and filled only when Found is returned. NotReadable
// means the file is not a usable program file or has no group icons; NoSuchIcon means the number
// or the image could not be resolved.
IconResult programIconFromBytes(const QByteArray& file, int number, int size, QByteArray* ico) {
    Resources res(file);
    if (!res.open()) return IconResult::NotReadable;
    const QList<Entry> groups = res.ofType(kGroupIconType);
    const Entry* group = nullptr;
    if (number >= 0 && number < groups.size()) group = &groups[number];
    else if (number < 0) group = res.find(groups, quint32(-qint64(number)));
    if (!group) return groups.isEmpty() ? IconResult::NotReadable : IconResult::NoSuchIcon;
    const QByteArray dir = res.data(*group);
    const Reader g(dir);
    const int count = int(g.u16(4));
    // The group directory is a 6-byte header, whose word at 2 must be 1 and whose word at 4 is the
    // count, followed by 14-byte entries.
    if (g.u16(2) != 1 || count == 0 || !g.has(6, qint64(count) * 14)) return IconResult::NoSuchIcon;
    // The image nearest the size, the one with most colours among equals.
    int best = -1, bestDiff = 1 << 30, bestBits = -1;
    for (int i = 0; i < count; ++i) {
        const qint64 e = 6 + qint64(i) * 14;
        // A width byte of 0 stands for 256 pixels. Example: for size 32 and widths 16, 32 and 48,
        // the differences are 16, 0 and 16, so the 32 is picked. Between two 32-pixel entries of 8
        // and 32 bits, the 32-bit one wins.
        const int w = g.u8(e) ? int(g.u8(e)) : 256;
        const int diff = std::abs(w - size), bits = int(g.u16(e + 6));
        if (diff < bestDiff || (diff == bestDiff && bits > bestBits)) best = i, bestDiff = diff, bestBits = bits;
    }
    const qint64 e = 6 + qint64(best) * 14;
    // The last word of the chosen group entry is the number of its icon resource.
    const Entry* image = res.find(res.ofType(kIconType), g.u16(e + 12));
    const QByteArray pixels = image ? res.data(*image) : QByteArray();
    if (pixels.isEmpty()) return IconResult::NoSuchIcon;
    // An icon file of that one image: its header, its entry, its data.
    ico->clear();
    QDataStream out(ico, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Icon-file header: reserved 0, type 1, one image.
    out << quint16(0) << quint16(1) << quint16(1);
    out.writeRawData(dir.constData() + e, 8);   // width, height, colours, reserved, planes, bits
    // The image's byte size, then its offset: 22 is the 6-byte header plus one 16-byte entry.
    out << quint32(pixels.size()) << quint32(22);
    out.writeRawData(pixels.constData(), int(pixels.size()));
    return IconResult::Found;
}

IconResult programIcon(const QString& path, int number, int size, QByteArray* ico) {
    QFile f(path);
    // Files over kMaxFile are refused before being read whole into memory.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFile) return IconResult::NotReadable;
    return programIconFromBytes(f.readAll(), number, size, ico);
}

}  // namespace vks::gui

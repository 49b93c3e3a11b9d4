/*
 * Finds where an executable's own image ends by reading its ELF or PE header tables, and reads and
 * writes the tail of attached data that lies past that point. writePackage copies the running
 * interpreter's image up to that end, then appends the encoded script and each named file with its
 * size. PackagedRun does the reverse. It makes a private temporary folder and starts a child that
 * removes the folder once this process ends; unpack then maps the executable, parses the tail with
 * parseTail and writes each attached file into the folder. packagedExecutable only checks, reading
 * header blocks through a descriptor, whether the running binary has bytes past its image.
 */
#include "engine/packaged_program.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "engine/vkx_format.h"
#include "platform/text_codec.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vks {
namespace {

const QByteArray kInfo = "INFO:";
const QByteArray kFile = "//FILE:";
const QByteArray kHeaderEnd = "/\\";
const QByteArray kEnd = "/END/";

// Little- or big-endian unsigned reads that refuse to run past the data: from
// bytes in memory, or from an open file a block at a time (the header tables
// of an executable are read without mapping or reading the whole file).
struct Reader {
    // With bytes null, reads come from fd, which the caller sets afterwards; size stays the bound
    // for every read either way.
    Reader(const uchar* bytes, qint64 length) : data(bytes), size(length) {}
    const uchar* data;
    qint64 size;
    // Set by elfImageEnd from the ELF data-order byte; false means fields are read little-endian.
    bool big = false;
    // Cleared by any read that fails and never set again, so a series of get calls can be checked
    // once at the end.
    bool ok = true;
#ifdef Q_OS_UNIX
    int fd = -1;
    qint64 blockStart = -1, blockLength = 0;
    uchar block[4096];
#endif
    const uchar* bytesAt(qint64 at, int bytes) {
        // Written as at > size - bytes so that at + bytes cannot overflow; at most 8 bytes, one
        // 64-bit field. Example: size 64, at 60, bytes 4 passes; at 61 fails.
        if (at < 0 || bytes > 8 || at > size - bytes) return nullptr;
        if (data) return data + at;
#ifdef Q_OS_UNIX
        if (fd >= 0) {
            // The 4096-byte block is refilled starting at `at` whenever the requested range is not
            // wholly inside it. Near the end of the file a short read leaves blockLength below
            // 4096, and fewer bytes than asked is a failure.
            if (blockStart < 0 || at < blockStart || at + bytes > blockStart + blockLength) {
                ssize_t got;
                // pread does not move the file offset; it is retried only when a signal
                // interrupted it.
                do got = ::pread(fd, block, sizeof block, at);
                while (got < 0 && errno == EINTR);
                blockStart = at;
                blockLength = got > 0 ? got : 0;
                if (blockLength < bytes) return nullptr;
            }
            return block + (at - blockStart);
        }
#endif
        return nullptr;
    }
    // Little-endian takes the bytes from last to first. Example: bytes 01 02, bytes=2: i=0 takes
    // p[1]=02, i=1 takes p[0]=01, giving 0x0201.
    quint64 get(qint64 at, int bytes) {
        const uchar* p = bytesAt(at, bytes);
        if (!p) {
            ok = false;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i) {
            const quint64 b = p[big ? i : bytes - 1 - i];
            v = (v << 8) | b;
        }
        return v;
    }
};

bool isElf(Reader& r) {
    const uchar* magic = r.bytesAt(0, 4);
    return magic && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

// Reads through r, which holds at least 64 bytes.
qint64 elfImageEnd(Reader& r) {
    // Offsets are those of the ELF header: class at 4, data order at 5, then the table fields at
    // their 32- or 64-bit positions.
    const int cls = int(r.get(4, 1));  // 1: 32-bit, 2: 64-bit
    if (cls != 1 && cls != 2) return 0;
    const int order = int(r.get(5, 1));  // 1: little-endian, 2: big-endian
    if (order != 1 && order != 2) return 0;
    r.big = order == 2;
    const qint64 size = r.size;
    const bool wide = cls == 2;
    const int word = wide ? 8 : 4;
    const quint64 phoff = r.get(wide ? 32 : 28, word);
    const quint64 shoff = r.get(wide ? 40 : 32, word);
    const quint64 ehsize = r.get(wide ? 52 : 40, 2);
    const quint64 phentsize = r.get(wide ? 54 : 42, 2);
    quint64 phnum = r.get(wide ? 56 : 44, 2);
    const quint64 shentsize = r.get(wide ? 58 : 46, 2);
    quint64 shnum = r.get(wide ? 60 : 48, 2);
    if (!r.ok) return 0;
    // Extended numbering: the counts are kept in the first section header.
    if (shoff != 0 && shnum == 0) shnum = r.get(qint64(shoff) + (wide ? 32 : 20), word);
    if (phnum == 0xFFFF && shoff != 0) phnum = r.get(qint64(shoff) + (wide ? 44 : 28), 4);
    // Counts above 1,048,576 are refused, which bounds the loops below and the
    // count-times-entry-size products.
    if (!r.ok || shnum > 65536 * 16 || phnum > 65536 * 16) return 0;
    const quint64 limit = quint64(size);
    // The result covers at least the ELF header itself.
    quint64 end = ehsize;
    // Extends end to from + length, written as length > limit - from so nothing overflows; any
    // range past the file clears ok, and the result is then 0.
    auto reach = [&](quint64 from, quint64 length) {
        if (from > limit || length > limit - from) r.ok = false;
        else end = std::max(end, from + length);
    };
    if (phnum) reach(phoff, phnum * phentsize);
    if (shnum) reach(shoff, shnum * shentsize);
    for (quint64 i = 0; i < phnum && r.ok; ++i) {
        const qint64 at = qint64(phoff + i * phentsize);
        const quint64 offset = r.get(at + (wide ? 8 : 4), word);
        const quint64 filesz = r.get(at + (wide ? 32 : 16), word);
        reach(offset, filesz);
    }
    for (quint64 i = 0; i < shnum && r.ok; ++i) {
        const qint64 at = qint64(shoff + i * shentsize);
        const quint64 type = r.get(at + 4, 4);
        if (type == 8 || type == 0) continue;  // SHT_NOBITS, SHT_NULL: nothing in the file
        const quint64 offset = r.get(at + (wide ? 24 : 16), word);
        const quint64 length = r.get(at + (wide ? 32 : 20), word);
        reach(offset, length);
    }
    return r.ok ? qint64(end) : 0;
}

// e_lfanew at 60 gives the "PE" header. NumberOfSections is at +6 and SizeOfOptionalHeader at +20.
// Each 40-byte section entry holds its raw size at +16 and raw pointer at +20. Example: sections
// (0x400, 0x1000) and (0x1400, 0x200) end at 0x1600.
qint64 peImageEnd(const uchar* data, qint64 size) {
    Reader r(data, size);
    const qint64 pe = qint64(r.get(60, 4));
    if (!r.ok || r.get(pe, 4) != 0x00004550) return 0;  // "PE\0\0"
    const quint64 sections = r.get(pe + 6, 2);
    const quint64 optionalSize = r.get(pe + 20, 2);
    // The section table follows the optional header, whatever its size (32- or 64-bit).
    const qint64 table = pe + 24 + qint64(optionalSize);
    quint64 end = 0;
    for (quint64 i = 0; i < sections && r.ok; ++i) {
        const qint64 at = table + qint64(i) * 40;
        const quint64 rawSize = r.get(at + 16, 4);
        const quint64 rawPointer = r.get(at + 20, 4);
        end = std::max(end, rawPointer + rawSize);
    }
    // Zero when no section has raw data or the furthest one lies past the file.
    if (!r.ok || end == 0 || end > quint64(size)) return 0;
    return qint64(end);
}

// -1 for a start outside the data; memmem searches raw bytes, NULs included.
qint64 indexOf(const uchar* data, qint64 size, qint64 from, const QByteArray& what) {
    if (from < 0 || from >= size) return -1;
    const uchar* at = static_cast<const uchar*>(
        memmem(data + from, size_t(size - from), what.constData(), size_t(what.size())));
    return at ? at - data : -1;
}

// A file name taken from a tail: the part after the last "\". Empty when it
// could land anywhere but directly inside the unpacking folder.
QString safeName(const QByteArray& raw) {
    // lastIndexOf gives -1 without a backslash, so mid(0) keeps the whole name.
    const QByteArray last = raw.mid(raw.lastIndexOf('\\') + 1);
    if (last.isEmpty() || last == "." || last == ".." || last.size() > 255 || last.contains('/')) return QString();
    for (const char c : last)
        if (uchar(c) < 0x20 || c == 0x7F) return QString();
    // A replacement character means the bytes did not decode as text, and the name is refused.
    const QString name = decodeTextFile(last);
    return name.contains(QChar::ReplacementCharacter) ? QString() : name;
}

#ifdef Q_OS_UNIX
// With FTW_DEPTH a directory is reported (FTW_DP) after its contents, so rmdir finds it empty.
// Failures are ignored, and returning 0 keeps the walk going.
int removeEntry(const char* path, const struct stat*, int type, struct FTW*) {
    if (type == FTW_DP) ::rmdir(path);
    else ::unlink(path);
    return 0;
}

// FTW_PHYS removes symbolic links themselves without following them; the walk keeps at most 16
// descriptors open.
void removeTree(const char* path) { ::nftw(path, removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

// A child that waits for this process to end (its end of the pipe closes,
// however the process ends) and then removes the folder.
int startGuard(const QByteArray& folder) {
    // Returns the write end of the pipe, or -1 when no guard could be started.
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        // Interrupts from the terminal reach the whole process group; the guard outlives them.
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(s, SIG_IGN);
        // The child points its standard descriptors at /dev/null and closes every other one except
        // the read end. Holding a write end of its own pipe would keep read from ever seeing end
        // of file.
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
        const long most = ::sysconf(_SC_OPEN_MAX);
        for (int fd = 3; fd < (most > 0 && most < 65536 ? most : 1024); ++fd)
            if (fd != fds[0]) ::close(fd);
        char byte;
        // read returns 0 only once every write end is closed. An interrupted read is retried; a
        // byte or any other error also ends the wait.
        while (::read(fds[0], &byte, 1) != 0) {
            if (errno != EINTR) break;
        }
        // _exit skips the exit handlers and destructors copied from the parent.
        removeTree(folder.constData());
        ::_exit(0);
    }
    ::close(fds[0]);
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
    return fds[1];
}
#endif

// The whole file mapped for reading; null when it cannot be read.
struct MappedFile {
    // The mapping lasts while the QFile stays open, so data is valid for the object's lifetime; an
    // empty file or a failed map leaves it null.
    QFile file;
    const uchar* data = nullptr;
    qint64 size = 0;
    explicit MappedFile(const QString& path) : file(path) {
        if (!file.open(QIODevice::ReadOnly)) return;
        size = file.size();
        if (size > 0) data = file.map(0, size);
    }
};

QString selfExecutable() {
#ifdef Q_OS_LINUX
    // Resolves the /proc link to the real path of the running binary.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#else
    return QString();
#endif
}

}  // namespace

// 64 bytes covers every ELF header field read in memory. ELF is tried first, then the "MZ" start
// of PE.
qint64 imageEnd(const uchar* data, qint64 size) {
    if (!data || size < 64) return 0;
    Reader r(data, size);
    if (isElf(r)) return elfImageEnd(r);
    if (data[0] == 'M' && data[1] == 'Z') return peImageEnd(data, size);
    return 0;
}

// The payload runs from after "INFO:" (or from start when it is missing) up to the first "//FILE:"
// preceded by the two NULs that end the payload; trailing NULs are chopped. Adding 2 to next moves
// it past those NULs onto the marker.
bool parseTail(const uchar* data, qint64 size, qint64 start, PackageTail* tail, QString* why) {
    tail->payload.clear();
    tail->files.clear();
    const QByteArray firstFile = QByteArray(2, '\0') + kFile;
    qint64 info = indexOf(data, size, start, kInfo);
    qint64 payloadStart = info >= 0 ? info + kInfo.size() : start;
    qint64 next = indexOf(data, size, payloadStart, firstFile);
    const qint64 payloadEnd = next >= 0 ? next : size;
    tail->payload = QByteArray(reinterpret_cast<const char*>(data + payloadStart), payloadEnd - payloadStart);
    while (tail->payload.endsWith('\0')) tail->payload.chop(1);
    if (next >= 0) next += 2;
    while (next >= 0) {
        const qint64 headerStart = next + kFile.size();
        const qint64 headerEnd = indexOf(data, size, headerStart, kHeaderEnd);
        if (headerEnd < 0) {
            *why = QStringLiteral("添付ファイルの見出しが途中で切れています。");
            return false;
        }
        const QByteArray header(reinterpret_cast<const char*>(data + headerStart), headerEnd - headerStart);
        const qsizetype comma = header.indexOf(',');
        const QByteArray digits = comma >= 0 ? header.mid(comma + 1) : QByteArray();
        // At most 18 digits, so toLongLong cannot overflow qint64. The name is everything before
        // the first comma; a comma at 0 gives an empty name, which is refused.
        bool ok = !digits.isEmpty() && digits.size() <= 18;
        for (const char c : digits) ok = ok && c >= '0' && c <= '9';
        const qint64 length = ok ? digits.toLongLong(&ok) : 0;
        AttachedFile file;
        file.name = comma > 0 ? safeName(header.left(comma)) : QString();
        if (file.name.isEmpty()) {
            *why = QStringLiteral("添付ファイルの名前「%1」は使えません。").arg(QString::fromUtf8(header.left(comma)));
            return false;
        }
        if (!ok) {
            *why = QStringLiteral("添付ファイル「%1」の大きさが読めません。").arg(file.name);
            return false;
        }
        file.offset = headerEnd + kHeaderEnd.size();
        file.size = length;
        // Compared as length > size - offset so the sum cannot overflow.
        if (length > size - file.offset) {
            *why = QStringLiteral("添付ファイル「%1」が途中で切れています。").arg(file.name);
            return false;
        }
        // "/END/" is searched from the end of the data, so filler may lie in between. The next
        // file marker is searched after it, without NULs.
        const qint64 end = indexOf(data, size, file.offset + length, kEnd);
        if (end < 0) {
            *why = QStringLiteral("添付ファイル「%1」の終わりの印がありません。").arg(file.name);
            return false;
        }
        tail->files.append(file);
        next = indexOf(data, size, end + kEnd.size(), kFile);
    }
    return true;
}

// Runs at every start: reads only the executable's header tables, a block at
// a time, with nothing of the file mapped.
QString packagedExecutable() {
#ifdef Q_OS_LINUX
    // A tail exists only when the image ends before the file does. Files under 64 bytes, or not
    // ELF, give an empty result.
    const int fd = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return QString();
    qint64 end = 0, size = 0;
    struct stat st;
    if (::fstat(fd, &st) == 0 && st.st_size >= 64) {
        size = st.st_size;
        Reader r(nullptr, size);
        r.fd = fd;
        if (isElf(r)) end = elfImageEnd(r);
    }
    ::close(fd);
    return end > 0 && end < size ? selfExecutable() : QString();
#else
    return QString();
#endif
}

PackagedRun::PackagedRun(const QString& executable) : executable_(executable) {
#ifdef Q_OS_UNIX
    // The folder goes under TMPDIR when that names a folder, else under /tmp; mkdtemp replaces the
    // XXXXXX.
    QByteArray base = qgetenv("TMPDIR");
    if (base.isEmpty() || !QFileInfo(QFile::decodeName(base)).isDir()) base = "/tmp";
    QByteArray pattern = base + "/vakusu-program-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;  // mkdtemp makes it with mode 0700
    folder_ = QFile::decodeName(pattern) + u'/';
    // guardPipe_ stays -1 when no guard starts; the destructor still removes the folder.
    guardPipe_ = startGuard(pattern);
    // The script finds its attached files in the temporary folder, and
    // whatever else it puts there goes with them.
    qputenv("TMPDIR", pattern);
#endif
}

// The folder is removed before the pipe closes. The guard, then woken, finds nothing left to
// remove.
PackagedRun::~PackagedRun() {
    removeFolder();
#ifdef Q_OS_UNIX
    if (guardPipe_ >= 0) ::close(guardPipe_);
#endif
}

void PackagedRun::removeFolder() {
#ifdef Q_OS_UNIX
    if (!folder_.isEmpty()) removeTree(QFile::encodeName(folder_).constData());
#endif
}

// Each check returns before any file is written: image end, folder, tail, then the script's
// decoding.
bool PackagedRun::unpack(QString* program, QString* error, QString* warnings) {
    MappedFile f(executable_);
    const qint64 end = f.data ? imageEnd(f.data, f.size) : 0;
    if (end == 0) {
        *error = QStringLiteral("実行ファイルサイズの取得に失敗しました。\r\r添付されたファイルを展開できません。\r\n") + executable_;
        return false;
    }
    if (folder_.isEmpty()) {
        *error = QStringLiteral("展開するための一時フォルダを作れません。");
        return false;
    }
    PackageTail tail;
    QString why;
    if (!parseTail(f.data, f.size, end, &tail, &why)) {
        *error = QStringLiteral("添付されたファイルを展開できません。\r\n") + why + QStringLiteral("\r\n") + executable_;
        return false;
    }
    if (!decodeVkx(tail.payload, program)) {
        *error = QStringLiteral("添付されたスクリプトを読めません。\r\n") + executable_;
        return false;
    }
#ifdef Q_OS_UNIX
    const int dir = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        *error = QStringLiteral("展開するための一時フォルダを開けません。");
        return false;
    }
    for (const AttachedFile& a : tail.files) {
        const QByteArray name = QFile::encodeName(a.name);
        ::unlinkat(dir, name.constData(), 0);  // a later file of the same name replaces it
        const int fd = ::openat(dir, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        bool written = fd >= 0;
        for (qint64 done = 0; written && done < a.size;) {
            // Writes in pieces of at most 1 MiB; a short write continues where it stopped, and 0
            // or an error other than EINTR stops.
            const ssize_t n = ::write(fd, f.data + a.offset + done, size_t(std::min<qint64>(a.size - done, 1 << 20)));
            if (n < 0 && errno == EINTR) continue;
            written = n > 0;
            done += n > 0 ? n : 0;
        }
        if (fd >= 0) ::close(fd);
        // The partial file is removed and a warning added; the other files are still written, and
        // unpack still returns true.
        if (!written) {
            ::unlinkat(dir, name.constData(), 0);
            *warnings += folder_ + a.name + QStringLiteral("\r\nファイルが作成できませんでした。\r\n");
        }
    }
    ::close(dir);
#endif
    return true;
}

// Only this interpreter's image up to its end is copied, so a packaged interpreter that packages
// drops its own tail.
bool writePackage(const QString& script, const QStringList& files, const QString& output, QString* error) {
    QFile source(script);
    if (!source.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("スクリプト「%1」を読み込めません: %2").arg(script, source.errorString());
        return false;
    }
    const QString program = decodeTextFile(source.readAll());
    const QString self = selfExecutable();
    MappedFile image(self);
    const qint64 end = image.data ? imageEnd(image.data, image.size) : 0;
    if (end == 0) {
        *error = QStringLiteral("この実行ファイル（%1）の大きさを取得できません。").arg(self);
        return false;
    }
    QSaveFile out(output);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("「%1」に書き込めません: %2").arg(output, out.errorString());
        return false;
    }
    // A packaged program packages with its own image only, not its tail.
    out.write(reinterpret_cast<const char*>(image.data), end);
    // The two NULs after the payload are what parseTail needs to find the first file marker.
    out.write(kInfo + encodeVkx(program) + QByteArray(2, '\0'));
    QStringList seen;
    for (const QString& path : files) {
        const QString name = QFileInfo(path).fileName();
        const QByteArray encoded = name.toUtf8();
        // The name must pass safeName unchanged. Commas and backslashes are refused because
        // parseTail splits at the first comma and keeps what follows the last backslash.
        if (safeName(encoded) != name || name.contains(u',') || name.contains(u'\\')) {
            *error = QStringLiteral("ファイル名「%1」は添付できません（「,」「\\」や制御文字を含まない名前にしてください）。").arg(name);
            out.cancelWriting();
            return false;
        }
        // Duplicates are refused here; on unpacking, the later one would replace the earlier.
        if (seen.contains(name)) {
            *error = QStringLiteral("同じ名前のファイル「%1」が二つあります。").arg(name);
            out.cancelWriting();
            return false;
        }
        seen.append(name);
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("ファイル「%1」を読み込めません: %2").arg(path, in.errorString());
            out.cancelWriting();
            return false;
        }
        // The size in the header is taken before copying, and the copy stops at the first empty
        // read.
        out.write(kFile + encoded + ',' + QByteArray::number(in.size()) + kHeaderEnd);
        while (!in.atEnd()) {
            const QByteArray block = in.read(1 << 20);
            if (block.isEmpty()) break;
            out.write(block);
        }
        out.write(kEnd);
    }
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                       QFileDevice::ExeOther);
    // QSaveFile puts the result at output only on commit; cancelWriting on the earlier failures
    // leaves output as it was.
    if (!out.commit()) {
        *error = QStringLiteral("「%1」に書き込めません: %2").arg(output, out.errorString());
        return false;
    }
    return true;
}

}  // namespace vks

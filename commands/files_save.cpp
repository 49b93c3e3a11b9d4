// Writing files: 保存 (replace a file with a text, CSV or bytes), 追加保存
// (append, or insert after a line), 復元 (a file from its Base64 text).
#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "commands/files_common.h"
#include "engine/vks.h"
#include "language/brackets.h"
#include "language/csv.h"
#include "services/encodings.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/system_errors.h"
#include "platform/text_codec.h"

namespace vks {
namespace {

const QString kBinary = QStringLiteral("バイナリ");
const QString kNoLineBreak = QStringLiteral("改行しない");

// A list of byte values ("65,66"); false, with the item at fault, when an item
// is no whole number from 0 to 255. Empty items are skipped.
bool bytesFromList(const QString& list, QByteArray* bytes, QString* fault) {
    bytes->clear();
    for (const QString& raw : splitList(list)) {
        const QString item = raw.trimmed();
        if (item.isEmpty()) continue;
        // Items that are not numeric become -1 so that they fail the range test. "256" fails the
        // range, and "2.5" fails because 2.5 differs from int(2.5). A NaN fails too, since every
        // comparison with it is false.
        const double v = isNumeric(item) ? toNumber(item) : -1;
        if (!(v >= 0 && v <= 255) || v != double(int(v))) {
            *fault = item;
            return false;
        }
        // Values 128 to 255 turn into negative chars here, but the stored byte keeps the same bit
        // pattern.
        bytes->append(char(int(v)));
    }
    return true;
}

void reportBadByte(VKS& e, const QString& file, const QString& item) {
    reportWriteFailure(e, WriteFailure::Other, file,
                       QStringLiteral("「%1」はバイトの値（0から255）ではありません。").arg(item));
}

void reportUnknownEncoding(VKS& e, const QString& file, const QString& word) {
    reportWriteFailure(e, WriteFailure::Other, file, QStringLiteral("「%1」という形式では書き込めません。").arg(word));
}

void commandSave(Call& c) {
    VKS& e = c.engine;
    if (!e.gate()) return;
    QString formSlot = QStringLiteral("で");
    // If formSlot is empty after extraction, no form was given, and the text is written as ANSI by
    // the branch below.
    extractArgs(c.statement, {&formSlot});
    const QString dataText = c.statement.arg1;
    const QString fileText = c.statement.arg2;
    const QString file = e.evalArg(fileText);
    // A picture object gets the first chance at the file. When it answers Done, nothing else is
    // written and dataText is never evaluated.
    if (e.objects->savePicture(e, dataText, file) == ObjectAnswer::Done) return;
    QString data = e.evalArg(dataText);
    // A CSV file name turns the list into CSV text before encoding, and this also happens before a
    // バイナリ byte list is parsed.
    if (isCsvName(file)) data = listToCsv(data);

    QByteArray bytes;
    if (formSlot.isEmpty()) {
        bytes = encodeText(data, TextEncoding::Ansi);
    } else {
        const QString form = e.evalArg(formSlot);
        TextEncoding encoding;
        if (optionWord(form) == kBinary) {
            QString fault;
            if (!bytesFromList(data, &bytes, &fault)) {
                reportBadByte(e, file, fault);
                return;
            }
        } else if (encodingFromWord(form, &encoding)) {
            bytes = encodeText(data, encoding);
        } else {
            reportUnknownEncoding(e, file, form);
            return;
        }
    }
    QString reason;
    // The result is passed on whether the write failed or not, so reportWriteFailure also receives
    // the success value.
    const WriteFailure failure = writeFileBytes(bytes, file, &reason);
    reportWriteFailure(e, failure, file, reason);
}
VKS_COMMAND(13, commandSave);

// Appends bytes at the end of a file (made when missing); a read-only file is left alone.
bool appendBytes(VKS& e, const QString& file, const QByteArray& bytes) {
    const QString native = toNativePath(file);
    // A name that maps to nothing, or that ends in a slash, names a folder rather than a file.
    if (native.isEmpty() || native.endsWith(u'/')) {
        reportWriteFailure(e, WriteFailure::BadName, file, QString());
        return false;
    }
    const QByteArray path = QFile::encodeName(native);
    struct stat st {};
    // The stat check comes before open, so a folder or a file without the owner's write bit is
    // reported without being touched. A missing file fails stat and goes on to be created.
    if (::stat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            reportWriteFailure(e, file, EISDIR);
            return false;
        }
        if (!(st.st_mode & S_IWUSR)) {
            reportWriteFailure(e, file, EACCES);
            return false;
        }
    }
    // With O_APPEND, every write lands at the file's current end. The 0666 mode is reduced by the
    // process umask.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        reportWriteFailure(e, file, errno);
        return false;
    }
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A write may take only part of the bytes, so the loop advances by n until nothing is
        // left. An EINTR is retried.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is saved before close, because close can overwrite it.
            const int err = errno;
            ::close(fd);
            reportWriteFailure(e, file, err);
            return false;
        }
        p += n;
        left -= n;
    }
    // A close can report a write error that was delayed, so its failure counts as a failed append.
    if (::close(fd) != 0) {
        reportWriteFailure(e, file, errno);
        return false;
    }
    return true;
}

// The lines of a file's bytes, cut at CR LF, lone LF or lone CR. Bytes are
// kept as they are, so text in any encoding survives the edit.
QList<QByteArray> byteLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    // For example, "a\r\nb\n" gives ["a", "b", ""], where the trailing empty entry marks a final
    // break. "a\rb" gives ["a", "b"], and an empty array gives [""].
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\r' && c != '\n') continue;
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    lines.append(bytes.mid(start));
    return lines;
}

// Puts the text after line n (from 1) of the file; beyond the last line it
// becomes a new last line. The file keeps its ending (with or without a final
// line break), and its other lines stay byte for byte.
void insertAfterLine(VKS& e, const QString& file, qint64 n, const QString& text, bool noBreak,
                     const TextEncoding* encoding) {
    const QString native = toNativePath(file);
    QByteArray old;
    QFile f(native);
    // A missing file leaves old empty, so the text becomes the whole file. A folder is reported as
    // EISDIR, and an unreadable file as EACCES.
    if (!native.isEmpty() && f.exists()) {
        if (QFileInfo(native).isDir() || !f.open(QIODevice::ReadOnly)) {
            reportWriteFailure(e, file, QFileInfo(native).isDir() ? EISDIR : EACCES);
            return;
        }
        old = f.readAll();
        f.close();
    }
    TextEncoding chosen = TextEncoding::Ansi;
    if (encoding) chosen = *encoding;
    else if (old.startsWith("\xEF\xBB\xBF") || looksLikeUtf8(old)) chosen = TextEncoding::Utf8;
    const QByteArray piece = encodeText(text, chosen);
    const QByteArray crlf("\r\n");
    const QByteArray joint = noBreak ? QByteArray() : crlf;

    QByteArray result;
    if (old.isEmpty()) {
        // For an empty or missing file, n plays no part: the result is the text plus CR LF, or the
        // text alone when noBreak is set.
        result = piece + joint;
    } else {
        QList<QByteArray> lines = byteLines(old);
        // A file of just "\n" splits into ["", ""], counts as ending with a break, and is left as
        // [""].
        const bool endsWithBreak = lines.size() > 1 && lines.back().isEmpty();
        if (endsWithBreak) lines.removeLast();
        // Beyond the last line, the text always gets its own line, even with noBreak. For 3 lines
        // and n = 5, "\r\n" plus the text is added to the third line.
        if (n > lines.size()) lines.back() += crlf + piece;
        else lines[n - 1] += joint + piece;
        // Every line is rejoined with CR LF. When the file had no final break, chop removes the
        // last one again.
        for (const QByteArray& line : lines) result += line + crlf;
        if (!endsWithBreak) result.chop(2);
    }
    QString reason;
    reportWriteFailure(e, writeFileBytes(result, file, &reason), file, reason);
}

void commandAppendSave(Call& c) {
    VKS& e = c.engine;
    if (!e.gate()) return;
    QString formSlot = QStringLiteral("で");
    extractArgs(c.statement, {&formSlot});
    const QString dataText = c.statement.arg1;
    const QString target = c.statement.arg2;
    QString data = e.evalArg(dataText);
    QString fileText = target, position;
    // A target is split into a file part and a line part only if it ends in 行目 and has an の
    // outside brackets after its first character. Otherwise the whole target names the file.
    const qsizetype no = findLastOutside(target, u"の", kOperatorBrackets);
    if (no > 0 && target.endsWith(QStringLiteral("行目"))) {
        fileText = target.left(no - 1);
        position = target.mid(no);
    }
    const QString file = e.evalArg(fileText);
    if (isCsvName(file)) data = unescapeListItem(data);
    const QString form = formSlot.isEmpty() ? QString() : e.evalArg(formSlot);
    const QString word = optionWord(form);
    TextEncoding encoding = TextEncoding::Ansi;
    const bool binary = word == kBinary;
    const bool noBreak = word == kNoLineBreak;
    // The form may be バイナリ, 改行しない or an encoding name. Anything else is rejected here, before any
    // file is touched. With 改行しない the encoding stays ANSI.
    const bool encoded = !form.isEmpty() && !binary && !noBreak && encodingFromWord(form, &encoding);
    if (!form.isEmpty() && !binary && !noBreak && !encoded) {
        reportUnknownEncoding(e, file, form);
        return;
    }

    if (position.endsWith(QStringLiteral("行目"))) {
        const double n = e.evalNumber(position.chopped(2));
        // The negated test also rejects a NaN. A fractional n is truncated by the cast, and the
        // cap at 1e15 keeps the cast in range.
        if (!(n >= 1)) {
            e.reportError(QStringLiteral("行番号が正しくありません"), Icon::Warning);
            return;
        }
        // The pointer is null unless an encoding word was given, which lets insertAfterLine pick
        // the encoding from the old bytes.
        insertAfterLine(e, file, qint64(std::min(n, 1e15)), data, noBreak, encoded ? &encoding : nullptr);
        return;
    }
    if (binary) {
        QByteArray bytes;
        QString fault;
        if (!bytesFromList(data, &bytes, &fault)) {
            reportBadByte(e, file, fault);
            return;
        }
        appendBytes(e, file, bytes);
        return;
    }
    // Unless 改行しない is given, each appended text ends with CR LF. Byte lists from バイナリ never get
    // one.
    if (!noBreak) data += kCrLf;
    appendBytes(e, file, encodeText(data, encoding));
}
VKS_COMMAND(14, commandAppendSave);

void commandRestore(Call& c) {
    VKS& e = c.engine;
    if (!e.gate()) return;
    const QString textText = c.statement.arg1;
    const QString fileText = c.statement.arg2;
    const QString text = e.evalArg(textText);
    const QString file = e.evalArg(fileText);
    // Both arguments are evaluated only after the gate has let the command run.
    base64ToFile(e, text, file);
}
VKS_COMMAND(48, commandRestore);

}  // namespace
}  // namespace vks

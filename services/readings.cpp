/*
 * Turns Japanese text into its hiragana reading by running each line through the MeCab analyser.
 * The library is opened on first use by mecab(), and one tagger per process is built by tagger(),
 * with its dictionary folder taken from an environment variable, a system path or MeCab's own
 * settings. readingOf holds the tagger's mutex while it parses, because every call shares that one
 * handle. readLine walks the parsed words, copies the gaps between them unchanged, and passes each
 * word, or its dictionary reading when it has kanji, through hiraganaOf.
 */
#include "services/readings.h"

#include <mecab.h>

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <mutex>

#include "engine/vks.h"
#include "language/lists.h"
#include "language/text_width.h"
#include "platform/lazy_library.h"

namespace vks {
namespace {

// The analyser's library, opened when the first reading is needed.
struct MecabApi {
    // Resolved entry points; create left null is the one sign of failure that callers test.
    decltype(&mecab_new2) create = nullptr;
    decltype(&mecab_strerror) strerror = nullptr;
    decltype(&mecab_destroy) destroy = nullptr;
    decltype(&mecab_sparse_tonode2) parse = nullptr;
    QString error;  // why it could not be opened
};

const MecabApi& mecab() {
    // A function-local static is built once, even with several threads, and the library object is
    // static too, so the resolved pointers stay valid for the life of the program.
    static const MecabApi api = [] {
        static LazyLibrary library{{"mecab", 2}, {"libmecab", -1}, {"mecab", -1}};
        MecabApi m;
        m.create = library.resolve<decltype(m.create)>("mecab_new2");
        m.strerror = library.resolve<decltype(m.strerror)>("mecab_strerror");
        m.destroy = library.resolve<decltype(m.destroy)>("mecab_destroy");
        m.parse = library.resolve<decltype(m.parse)>("mecab_sparse_tonode2");
        // If any one symbol is absent, create is cleared so that callers need only a single check.
        if (!m.create || !m.strerror || !m.destroy || !m.parse) {
            m.error = library.error();
            m.create = nullptr;
        }
        return m;
    }();
    return api;
}

struct Tagger {
    mecab_t* handle = nullptr;
    QString error;
    std::mutex lock;
    Tagger() {
        // An explicit folder (VAKUSU_MECAB_DICDIR) wins; then the UTF-8 IPA
        // dictionary of the system; then MeCab's own configuration.
        QByteArray dir = qgetenv("VAKUSU_MECAB_DICDIR");
        if (dir.isEmpty() && QFileInfo(QStringLiteral("/var/lib/mecab/dic/ipadic-utf8/sys.dic")).exists()) {
            dir = "/var/lib/mecab/dic/ipadic-utf8";
        }
        // For example, VAKUSU_MECAB_DICDIR=/opt/dic gives "-d /opt/dic"; an empty dir gives empty
        // arguments, so MeCab uses its own configuration.
        const QByteArray args = dir.isEmpty() ? QByteArray() : "-d " + dir;
        const MecabApi& api = mecab();
        if (!api.create) {
            error = api.error;
            return;
        }
        handle = api.create(args.constData());
        // A null tagger argument asks MeCab for the error of the last failed creation.
        if (!handle) error = QString::fromUtf8(api.strerror(nullptr));
    }
    ~Tagger() {
        if (handle) mecab().destroy(handle);
    }
};

Tagger& tagger() {
    // Built once; after a failure the same error stays and creation is never tried again.
    static Tagger t;
    return t;
}

bool hasKanji(const QString& s) {
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0xF900 && u <= 0xFAFF) ||
            u == 0x3005 || u == 0x3006 || c.isHighSurrogate()) {
            return true;
        }
    }
    return false;
}

// The reading field (the eighth) of an IPA dictionary feature; empty when there is none.
QString readingField(const char* feature) {
    // For a feature such as "名詞,一般,*,*,*,*,日本,ニホン,ニホン", fields[7] is "ニホン"; fewer than eight
    // fields or "*" gives empty text.
    const QList<QByteArray> fields = QByteArray(feature).split(',');
    if (fields.size() < 8 || fields[7] == "*") return QString();
    return QString::fromUtf8(fields[7]);
}

QString readLine(mecab_t* m, const QString& line) {
    const QByteArray input = line.toUtf8();
    const mecab_node_t* node = mecab().parse(m, input.constData(), size_t(input.size()));
    QString out;
    const char* consumed = input.constData();
    for (; node; node = node->next) {
        // The begin and end nodes carry no text of their own.
        if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
        const char* start = node->surface;
        // Surfaces point into input, so any bytes MeCab skipped before this word are copied
        // unchanged.
        if (start > consumed) out += QString::fromUtf8(consumed, start - consumed);  // spaces in front
        const QString surface = QString::fromUtf8(start, node->length);
        consumed = start + node->length;
        // Words without kanji, and kanji words with no reading, go through hiraganaOf as they are
        // spelled.
        const QString reading = hasKanji(surface) ? readingField(node->feature) : QString();
        out += hiraganaOf(reading.isEmpty() ? surface : reading);
    }
    const char* end = input.constData() + input.size();
    // Trailing text after the last word, such as spaces, is kept.
    if (consumed < end) out += QString::fromUtf8(consumed, end - consumed);
    return out;
}

}  // namespace

bool readingOf(VKS& e, const QString& text, QString* reading) {
    Tagger& t = tagger();
    // The failure is reported on every call, not only the first.
    if (!t.handle) {
        e.reportError(QStringLiteral("この機能を利用するには、読みの辞書（MeCab と mecab-ipadic-utf8）が必要です\\n%1"),
                      Icon::Error, t.error, QString(), 27);
        return false;
    }
    // Nodes returned by parse belong to the shared handle, so the lock is held until every line is
    // read.
    std::lock_guard<std::mutex> guard(t.lock);
    QStringList lines = text.split(kCrLf);
    for (QString& line : lines) {
        // Empty lines are not parsed; the later join restores each line break in place.
        if (!line.isEmpty()) line = readLine(t.handle, line);
    }
    *reading = lines.join(kCrLf);
    return true;
}

}  // namespace vks

// The headless rich-text box and browser.
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <cstdio>

#include "gui/model/model_backend.h"
#include "platform/text_codec.h"

namespace vks::gui {
namespace {

// The page's text as a reader sees it: no tags, scripts or styles, entities
// decoded, runs of blanks as one space, block ends as line breaks.
QString pageText(const QString& html) {
    // The order matters. Hidden elements go first so their content never becomes text, and block
    // ends become breaks before the other tags are stripped. For example, "<p>a &amp;
    // b</p><p>c</p>" gives "a & b\r\nc".
    QString s = html;
    // Lazy, with a backreference so that an element ends only at its own closing tag; it may span
    // lines.
    static const QRegularExpression hidden(QStringLiteral("<(script|style|head)\\b[^>]*>.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression blockEnd(
        QStringLiteral("<(br|/p|/div|/h[1-6]|/li|/tr|/title)\\b[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression blanks(QStringLiteral("[ \\t\\r\\n]+"));
    s.remove(hidden);
    s.replace(blockEnd, QStringLiteral("\n"));
    s.remove(tag);
    QStringList lines;
    for (QString line : s.split(u'\n')) {
        line = line.replace(blanks, QStringLiteral(" ")).trimmed();
        // Blank lines are dropped, so several block ends in a row give a single break.
        if (!line.isEmpty()) lines.append(line);
    }
    QString text = lines.join(QStringLiteral("\r\n"));
    // Five named entities, nbsp, and decimal or hex numbers are decoded; any other entity stays as
    // written.
    static const QRegularExpression entity(QStringLiteral("&(#x?[0-9a-fA-F]+|amp|lt|gt|quot|apos|nbsp);"));
    QString out;
    qsizetype last = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += text.mid(last, m.capturedStart() - last);
        const QString e = m.captured(1);
        if (e == u"amp") out += u'&';
        else if (e == u"lt") out += u'<';
        else if (e == u"gt") out += u'>';
        else if (e == u"quot") out += u'"';
        else if (e == u"apos") out += u'\'';
        else if (e == u"nbsp") out += u' ';
        else {
            bool ok = false;
            // "#x41" is read as hex and "#65" as decimal. An unparseable number, 0, or anything
            // above 0x10FFFF is dropped from the output.
            const uint code = e.startsWith(u"#x", Qt::CaseInsensitive) ? e.mid(2).toUInt(&ok, 16) : e.mid(1).toUInt(&ok);
            if (ok && code > 0 && code <= 0x10FFFF) out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        }
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out;
}

QString pageTitle(const QString& html) {
    static const QRegularExpression title(QStringLiteral("<title\\b[^>]*>(.*?)</title\\s*>"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = title.match(html);
    // Only the first title element counts, and its content is cleaned like page text; with no
    // title the result is empty.
    return m.hasMatch() ? pageText(m.captured(1)) : QString();
}

}  // namespace

// ---------------------------------------------------------------- rich text

bool ModelBackend::richText(ObjId id, rich::Document* doc, int* selStart, int* selLength) const {
    if (!objs_.contains(id) || props_.kind(id) != Kind::RichText) return false;
    // A stored document wins. Without one, a fresh document takes the font name (if set) and the
    // size from the properties.
    if (auto it = docs_.constFind(id); it != docs_.constEnd()) {
        *doc = *it;
    } else {
        rich::CharFormat base;
        if (const QString font = props_.get(id, Prop::FontName).toString(); !font.isEmpty()) base.font = font;
        base.size = props_.get(id, Prop::FontSize).toDouble();
        *doc = rich::Document();
        doc->setBase(base);
    }
    // The selection is clamped into the document: with length 10 and SelStart 12 the start becomes
    // 10 and the length 0.
    const int length = doc->length();
    *selStart = std::clamp(props_.get(id, Prop::SelStart).toInt(), 0, length);
    *selLength = std::clamp(props_.get(id, Prop::SelLength).toInt(), 0, length - *selStart);
    return true;
}

void ModelBackend::setRichText(ObjId id, const rich::Document* doc, int selStart, int selLength) {
    if (!objs_.contains(id) || props_.kind(id) != Kind::RichText) return;
    bool changed = false;
    // With a null document only the selection is set. Otherwise the previous text becomes the undo
    // text, and a Change event marked as from code follows after the selection is set.
    if (doc) {
        const QString old = props_.get(id, Prop::Text).toString();
        docs_.insert(id, *doc);
        const QString text = doc->plainText();
        objs_[id].undoText = old;
        props_.set(id, Prop::Text, text);
        changed = true;
    }
    const int length = docs_.value(id).length();
    selStart = std::clamp(selStart, 0, length);
    props_.set(id, Prop::SelStart, selStart);
    props_.set(id, Prop::SelLength, std::clamp(selLength, 0, length - selStart));
    if (changed) {
        UiEvent ev;
        ev.target = id;
        ev.type = EvType::Change;
        ev.fromCode = true;
        send(ev);
    }
}

bool ModelBackend::editRichText(ObjId id, const QString& wanted, bool fromUser) {
    // A box with no stored document gets one built by richText before the edit.
    if (!docs_.contains(id)) {
        rich::Document fresh;
        int s = 0, l = 0;
        richText(id, &fresh, &s, &l);
        docs_.insert(id, fresh);
    }
    rich::Document& doc = docs_[id];
    QString text = wanted;
    // CR LF, a lone CR and a lone LF all become CR LF, so "a\nb" becomes "a\r\nb" before the
    // comparison.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(u'\n', QStringLiteral("\r\n"));
    const QString old = doc.plainText();
    // The changed part: what lies between the common head and tail, never
    // splitting a CR LF.
    qsizetype head = 0;
    while (head < old.size() && head < text.size() && old[head] == text[head]) ++head;
    if (head > 0 && head < old.size() && old[head - 1] == u'\r' && old[head] == u'\n') --head;
    qsizetype tail = 0;
    while (tail < old.size() - head && tail < text.size() - head &&
           old[old.size() - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;
    if (tail > 0 && old.size() - tail > 0 && old[old.size() - tail] == u'\n' && old[old.size() - tail - 1] == u'\r') --tail;
    // For an old text "abc" and a new one "aXc": head is 1, tail is 1, one character is removed
    // and "X" is inserted.
    const int removed = int(old.size() - head - tail);
    if (fromUser) {
        // Only user edits are checked. Code edits skip read-only, protection and MaxLength, and a
        // user edit that shrinks the text is never refused for length.
        if (props_.get(id, Prop::ReadOnly).toBool()) return false;
        if (doc.touchesProtected(int(head), removed)) return false;
        const int max = props_.get(id, Prop::MaxLength).toInt();
        if (max > 0 && text.size() > old.size() && text.size() > max) return false;
    }
    // Only the changed middle is replaced, so the unchanged head and tail keep their formats.
    doc.replace(int(head), removed, text.mid(head, text.size() - head - tail));
    return true;
}

// ---------------------------------------------------------------- browsers

void ModelBackend::openPage(ObjId id, const QString& address, bool record) {
    // The note goes out once for each backend, to the note callback if set or else to stderr.
    if (!browserNoted_) {
        browserNoted_ = true;
        const QString note = QStringLiteral("画面がないので、ブラウザはページを表示しません（ページのスクリプトも動きません）。"
                                            "手元のファイルのページはアドレス・タイトル・ソース・内容が読めます。");
        if (browserNote_) {
            browserNote_(note);
        } else {
            const QByteArray b = (QStringLiteral("vakusu: ") + note + u'\n').toUtf8();
            std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
        }
    }
    UiEvent ev;
    ev.target = id;
    ev.type = EvType::BrowserNavigate;
    ev.text = address;
    send(ev);
    // A handler may destroy the browser, so its existence is checked after each event sent.
    if (!objs_.contains(id)) return;
    emitSimple(id, EvType::BrowserLoadStart);
    if (!objs_.contains(id)) return;
    Page page;
    // Relative paths count as local files under the working directory, and local addresses become
    // absolute file URLs.
    const QUrl url = QUrl::fromUserInput(address, QStringLiteral("."), QUrl::AssumeLocalFile);
    page.address = url.isLocalFile() ? QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).absoluteFilePath()).toString()
                                     : url.toString();
    if (address == u"about:blank") page.address = address;
    if (url.isLocalFile()) {
        QFile f(url.toLocalFile());
        // Pages larger than this are not read for their text.
        if (f.size() <= (qint64(64) << 20) && f.open(QIODevice::ReadOnly)) {
            page.source = normalizeLineBreaks(decodeTextFile(f.readAll()));
            page.title = pageTitle(page.source);
            page.text = pageText(page.source);
        }
    }
    // No title: the address stands in, as a browser's tab shows it.
    if (page.title.isEmpty() && page.address != u"about:blank") page.title = page.address;
    BrowserData& b = browsers_[id];
    // A new entry cuts off the forward history: [A,B,C] at 0, opening D gives [A,D] at 1. Without
    // recording, the current entry is replaced in place, or nothing is stored if the history is
    // empty.
    if (record) {
        b.history = b.history.mid(0, b.at + 1);
        b.history.append(page);
        b.at = int(b.history.size()) - 1;
    } else if (b.at >= 0) {
        b.history[b.at] = page;
    }
    ev.type = EvType::BrowserTitle;
    ev.text = page.title;
    send(ev);
    if (!objs_.contains(id)) return;
    emitSimple(id, EvType::BrowserLoadEnd);
}

QString ModelBackend::browserInfo(ObjId id, BrowserInfo what) {
    const BrowserData b = browsers_.value(id);
    // An out-of-range position reads as an empty page. Busy is always "0" and Status is always
    // empty.
    const Page page = b.at >= 0 && b.at < b.history.size() ? b.history[b.at] : Page{};
    switch (what) {
    case BrowserInfo::Address: return page.address;
    case BrowserInfo::Title: return page.title;
    case BrowserInfo::Busy: return QStringLiteral("0");
    case BrowserInfo::Status: return QString();
    case BrowserInfo::Source: return page.source;
    case BrowserInfo::Text: return page.text;
    case BrowserInfo::Offline: return b.offline ? QStringLiteral("1") : QStringLiteral("0");
    }
    return QString();
}

void ModelBackend::browserNavigate(ObjId id, const QString& address) {
    if (objs_.contains(id) && props_.kind(id) == Kind::Browser) openPage(id, address, true);
}

void ModelBackend::browserAction(ObjId id, BrowserAction action) {
    if (!objs_.contains(id) || props_.kind(id) != Kind::Browser) return;
    BrowserData& b = browsers_[id];
    switch (action) {
    case BrowserAction::Stop:
        break;
    case BrowserAction::Reload:
        // Reload opens the current address again without adding a history entry.
        if (b.at >= 0) openPage(id, b.history[b.at].address, false);
        break;
    case BrowserAction::Back:
    case BrowserAction::Forward: {
        // At either end of the history, Back or Forward does nothing; otherwise the position moves
        // first and the page is reopened in place.
        const int to = b.at + (action == BrowserAction::Back ? -1 : 1);
        if (to < 0 || to >= b.history.size()) break;
        b.at = to;
        openPage(id, b.history[to].address, false);
        break;
    }
    case BrowserAction::Home:
    case BrowserAction::Search:
        // Home and Search both open about:blank as a new history entry.
        openPage(id, QStringLiteral("about:blank"), true);
        break;
    }
}

void ModelBackend::setBrowserOffline(ObjId id, bool offline) {
    // The flag is only stored and read back by browserInfo; page loading does not consult it.
    if (objs_.contains(id) && props_.kind(id) == Kind::Browser) browsers_[id].offline = offline;
}

}  // namespace vks::gui

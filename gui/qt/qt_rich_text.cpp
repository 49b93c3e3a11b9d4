#include "gui/qt/qt_rich_text.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <cmath>

#include "gui/qt/qt_backend.h"
#include "gui/qt/text_positions.h"

namespace vks::gui {
namespace {

// The character property that marks protected text.
constexpr int kProtected = QTextFormat::UserProperty + 1;

// Colours are packed with red in the low byte, green in the next and blue in the third, so
// 0x0000FF is pure red; numberOf is the reverse and drops alpha.
QColor colorOf(qint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
qint32 numberOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// Starting from base lets a fragment without its own family or point size take the widget's font,
// while the flags and colour are always read from the fragment.
rich::CharFormat fromQt(const QTextCharFormat& cf, const rich::CharFormat& base) {
    rich::CharFormat f = base;
    if (cf.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = cf.fontFamilies().toStringList();
        if (!families.isEmpty()) f.font = families.front();
    }
    if (cf.hasProperty(QTextFormat::FontPointSize)) f.size = cf.fontPointSize();
    f.bold = cf.fontWeight() >= QFont::DemiBold;
    f.italic = cf.fontItalic();
    f.underline = cf.fontUnderline();
    f.strike = cf.fontStrikeOut();
    // A fragment with no foreground brush reads as 0, the same number as black.
    f.color = cf.foreground().style() == Qt::NoBrush ? 0 : numberOf(cf.foreground().color());
    f.protect = cf.property(kProtected).toBool();
    return f;
}

// Every property is set, so an inserted run never takes over the cursor's current format; the
// protection property is added only when set, so unprotected runs lack it entirely.
QTextCharFormat toQt(const rich::CharFormat& f) {
    QTextCharFormat cf;
    cf.setFontFamilies({f.font});
    cf.setFontPointSize(f.size);
    cf.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    cf.setFontItalic(f.italic);
    cf.setFontUnderline(f.underline);
    cf.setFontStrikeOut(f.strike);
    cf.setForeground(colorOf(f.color));
    if (f.protect) cf.setProperty(kProtected, true);
    return cf;
}

QTextBlockFormat toQt(const rich::Paragraph& p) {
    QTextBlockFormat bf;
    switch (p.align) {
    case rich::Align::Right: bf.setAlignment(Qt::AlignRight); break;
    case rich::Align::Centre: bf.setAlignment(Qt::AlignHCenter); break;
    case rich::Align::Justify: bf.setAlignment(Qt::AlignJustify); break;
    case rich::Align::Left: bf.setAlignment(Qt::AlignLeft); break;
    }
    bf.setLeftMargin(p.leftIndent);
    bf.setRightMargin(p.rightIndent);
    bf.setTextIndent(p.firstIndent);
    return bf;
}

}  // namespace

RichTextEdit::RichTextEdit(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(true);
    setAcceptDrops(true);
}

rich::Document RichTextEdit::toDocument() const {
    rich::CharFormat base;
    base.font = font().family();
    // pointSizeF is -1 for a font sized in pixels, and 9 points is used then.
    base.size = font().pointSizeF() > 0 ? font().pointSizeF() : 9;
    QList<rich::Paragraph> paras;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        rich::Paragraph p;
        const QTextBlockFormat bf = b.blockFormat();
        // Only the horizontal bits count; right is tested first, and anything unmatched, such as
        // AlignLeft or AlignAbsolute, becomes Left.
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        p.align = a & Qt::AlignRight ? rich::Align::Right
                  : a & Qt::AlignHCenter ? rich::Align::Centre
                  : a & Qt::AlignJustify ? rich::Align::Justify
                                         : rich::Align::Left;
        // Qt's margins are doubles and are rounded to whole numbers, so 12.5 becomes 13.
        p.leftIndent = int(std::lround(bf.leftMargin()));
        p.rightIndent = int(std::lround(bf.rightMargin()));
        p.firstIndent = int(std::lround(bf.textIndent()));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            QString text = f.text();
            // A line break inside a paragraph and embedded objects are no text of the box.
            text.replace(QChar::LineSeparator, u' ').remove(QChar::ObjectReplacementCharacter);
            // A fragment left empty after the removal adds no run, so a paragraph can have no runs
            // at all.
            if (!text.isEmpty()) p.runs.append(rich::Run{text, fromQt(f.charFormat(), base)});
        }
        paras.append(p);
    }
    rich::Document d;
    d.setBase(base);
    d.setParagraphs(paras);
    return d;
}

void RichTextEdit::setDocument(const rich::Document& doc) {
    QTextCursor c(document());
    c.beginEditBlock();
    // Removing everything leaves one empty block, which the first paragraph reuses, so the result
    // has one block per paragraph.
    c.select(QTextCursor::Document);
    c.removeSelectedText();
    const QList<rich::Paragraph>& paras = doc.paragraphs();
    for (int i = 0; i < paras.size(); ++i) {
        const rich::Paragraph& p = paras[i];
        // The block's character format is the first run's, or the base for an empty paragraph, so
        // an empty line keeps its font and size.
        const QTextCharFormat first = toQt(p.runs.isEmpty() ? doc.base() : p.runs.front().format);
        if (i == 0) {
            c.setBlockFormat(toQt(p));
            c.setBlockCharFormat(first);
        } else {
            c.insertBlock(toQt(p), first);
        }
        for (const rich::Run& r : p.runs) c.insertText(r.text, toQt(r.format));
    }
    c.endEditBlock();
}

void RichTextEdit::selection(int* start, int* length) const {
    const QTextCursor c = textCursor();
    const QString text = toPlainText();
    *start = toScriptPos(text, c.selectionStart());
    *length = toScriptPos(text, c.selectionEnd()) - *start;
}

void RichTextEdit::select(int start, int length) {
    const QString script = fromWidgetText(toPlainText());
    QTextCursor c = textCursor();
    c.setPosition(toWidgetPos(script, start));
    c.setPosition(toWidgetPos(script, start + length), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

bool RichTextEdit::editAllowed(int before, int after, const QString& inserted) const {
    if (isReadOnly()) return false;
    QTextCursor c = textCursor();
    // With no selection the range widens around the caret: Backspace at position 5 checks 4 to 5,
    // Delete checks 5 to 6.
    int from = c.selectionStart(), to = c.selectionEnd();
    if (from == to) {
        from -= before;
        to += after;
    }
    from = std::max(0, from);
    // characterCount includes the final paragraph separator, so one less is the last position a
    // cursor may take.
    to = std::min(to, document()->characterCount() - 1);
    // Protected text: any of it inside the range, or both sides of a caret.
    if (from == to) {
        QTextCursor left(document()), right(document());
        left.setPosition(from);
        right.setPosition(std::min(from + 1, document()->characterCount() - 1));
        if (from > 0 && left.charFormat().property(kProtected).toBool() &&
            right.charFormat().property(kProtected).toBool() && !left.atBlockEnd() && !left.atBlockStart())
            return false;
    } else {
        // The cursor at pos reports character pos-1, so this covers from to to-1; at a block start
        // it reports the following character instead, so those positions are skipped.
        for (int pos = from + 1; pos <= to; ++pos) {
            QTextCursor at(document());
            at.setPosition(pos);   // the format of the character before pos
            if (at.charFormat().property(kProtected).toBool() && !at.atBlockStart()) return false;
        }
    }
    if (maxLength_ > 0 && !inserted.isEmpty()) {
        const QString text = toPlainText();
        const int now = int(text.size() + text.count(u'\n'));
        const QString removed = text.mid(from, to - from);
        const int after = now - int(removed.size() + removed.count(u'\n')) + int(inserted.size() + inserted.count(u'\n'));
        // An edit that does not grow the text passes even over the limit, so an overlong box can
        // still be shortened. With text "abc\nde" (7) and "c\nd" (4) selected, typing "xy" gives
        // 7-4+2=5.
        if (after > maxLength_ && after > now) return false;
    }
    return true;
}

void RichTextEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Shift+Enter breaks the paragraph, as Enter does: the box has no other line breaks.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (event->modifiers() & Qt::ShiftModifier)) {
        // QTextEdit would put a line separator in for Shift+Enter; sending the key on without
        // Shift makes it a paragraph break, through the same checks as Enter.
        QKeyEvent plain(event->type(), key, event->modifiers() & ~Qt::ShiftModifier, event->text());
        keyPressEvent(&plain);
        return;
    }
    bool edits = false;
    int before = 0, after = 0;
    QString inserted;
    if (key == Qt::Key_Backspace) {
        edits = true;
        before = 1;
    } else if (key == Qt::Key_Delete) {
        edits = true;
        after = 1;
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        edits = true;
        inserted = QStringLiteral("\n");
    } else if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste)) {
        edits = true;   // the paste itself is checked in insertFromMimeData
    } else if (!event->text().isEmpty() && event->text().front().isPrint()) {
        edits = true;
        inserted = event->text();
    }
    // The refused event is accepted so that it reaches neither QTextEdit nor the parent.
    if (edits && !editAllowed(before, after, inserted)) {
        event->accept();
        return;
    }
    // Typed text next to protected text is not protected itself.
    if (!inserted.isEmpty()) {
        QTextCursor c = textCursor();
        // After protected text the caret's format still carries the property; clearing it on the
        // cursor makes the typed text unprotected.
        if (!c.hasSelection() && c.charFormat().hasProperty(kProtected)) {
            QTextCharFormat f = c.charFormat();
            f.clearProperty(kProtected);
            c.setCharFormat(f);
            setTextCursor(c);
        }
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Only committed text is checked; preedit text passes through.
    if (!event->commitString().isEmpty() && !editAllowed(0, 0, event->commitString())) {
        event->accept();
        return;
    }
    QTextEdit::inputMethodEvent(event);
}

bool RichTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return !isReadOnly() && QTextEdit::canInsertFromMimeData(source);
}

void RichTextEdit::insertFromMimeData(const QMimeData* source) {
    // Pasted and dropped text comes in plain, within the limit.
    QString text = source->text();
    // An empty insertion checks protection only; the limit is met below by cutting the text, not
    // by refusing it.
    if (!editAllowed(0, 0, QString())) return;
    if (maxLength_ > 0) {
        const QString now = toPlainText();
        const QTextCursor c = textCursor();
        const QString removed = now.mid(c.selectionStart(), c.selectionEnd() - c.selectionStart());
        // The selection about to be replaced counts as room: limit 10, text counting 7, selection
        // counting 2 leaves 5.
        const int room = maxLength_ - int(now.size() + now.count(u'\n')) + int(removed.size() + removed.count(u'\n'));
        if (room <= 0) return;
        // Cut to the room left, a line break counting two.
        int used = 0;
        qsizetype keep = 0;
        while (keep < text.size() && used + (text[keep] == u'\n' ? 2 : 1) <= room) used += text[keep++] == u'\n' ? 2 : 1;
        text.truncate(keep);
    }
    // Only source->text() is read, so formatting is dropped; insertion replaces any selection.
    textCursor().insertText(text);
}

// ---------------------------------------------------------------- backend side

bool QtBackend::richText(ObjId id, rich::Document* doc, int* selStart, int* selLength) const {
    auto* e = dynamic_cast<RichTextEdit*>(widget(id));
    if (!e) return false;
    *doc = e->toDocument();
    e->selection(selStart, selLength);
    return true;
}

void QtBackend::setRichText(ObjId id, const rich::Document* doc, int selStart, int selLength) {
    auto* e = dynamic_cast<RichTextEdit*>(widget(id));
    if (!e) return;
    // A null document keeps the text and only moves the selection.
    if (doc) e->setDocument(*doc);
    e->select(selStart, selLength);
}

}  // namespace vks::gui

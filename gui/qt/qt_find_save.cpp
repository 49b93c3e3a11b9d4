// The find and replace dialog on text objects, and writing what an object
// shows as a picture file.
#include <QCheckBox>
#include <QTextDocument>
#include <algorithm>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include "gui/qt/qt_backend.h"

namespace vks::gui {
namespace {

// Finds the next match after the selection (or the caret) and selects it.
bool findNext(QWidget* target, const QString& sought, bool matchCase) {
    // An empty search string never matches, which also stops the replace-all loop at once.
    if (sought.isEmpty()) return false;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        // The search starts after the selection, so a repeated search moves on instead of matching
        // the selected text again; for example, in "abab" with 0–2 selected, "ab" is found at 2.
        const int from = line->hasSelectedText() ? line->selectionEnd() : line->cursorPosition();
        const qsizetype at = line->text().indexOf(sought, from, cs);
        // The line edit search does not wrap: no match after the start point means failure.
        if (at < 0) return false;
        line->setSelection(int(at), int(sought.size()));
        return true;
    }
    const QTextDocument::FindFlags flags = matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    // Multi-line editors use their own find, which starts at the cursor and selects the match when
    // it succeeds.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) return plain->find(sought, flags);
    if (auto* rich = qobject_cast<QTextEdit*>(target)) return rich->find(sought, flags);
    return false;
}

// Used to check whether the current selection is still the sought text before replacing it.
QString selectedText(QWidget* target) {
    if (auto* line = qobject_cast<QLineEdit*>(target)) return line->selectedText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) return plain->textCursor().selectedText();
    if (auto* rich = qobject_cast<QTextEdit*>(target)) return rich->textCursor().selectedText();
    return QString();
}

void moveToStart(QWidget* target) {
    if (auto* line = qobject_cast<QLineEdit*>(target)) line->setCursorPosition(0);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) plain->moveCursor(QTextCursor::Start);
    else if (auto* rich = qobject_cast<QTextEdit*>(target)) rich->moveCursor(QTextCursor::Start);
}

// Inserting over a selection replaces it and leaves the cursor after the inserted text, where the
// next search starts.
void replaceSelection(QWidget* target, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(target)) line->insert(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(target)) plain->textCursor().insertText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(target)) rich->textCursor().insertText(text);
}

}  // namespace

void QtBackend::showFind(ObjId id, const QString& find, const QString& replacement, bool replace) {
    // The QPointer becomes null if the target is destroyed while the modal dialog runs; every
    // button handler checks it first.
    QPointer<QWidget> target = widget(id);
    if (!target) return;
    // Parented to the target's window, so the dialog belongs to that window.
    QDialog dialog(target->window());
    dialog.setWindowTitle(replace ? QStringLiteral("置換") : QStringLiteral("検索"));
    auto* form = new QFormLayout;
    auto* findEdit = new QLineEdit(find, &dialog);
    form->addRow(QStringLiteral("検索する文字列:"), findEdit);
    QLineEdit* replaceEdit = nullptr;
    if (replace) {
        replaceEdit = new QLineEdit(replacement, &dialog);
        form->addRow(QStringLiteral("置換後の文字列:"), replaceEdit);
    }
    auto* matchCase = new QCheckBox(QStringLiteral("大文字と小文字を区別する"), &dialog);
    form->addRow(matchCase);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* next = buttons->addButton(QStringLiteral("次を検索"), QDialogButtonBox::ActionRole);
    next->setDefault(true);
    // The lambdas capture locals by reference; that holds because the dialog and its connections
    // end inside this function.
    QObject::connect(next, &QPushButton::clicked, &dialog, [&] {
        if (target) findNext(target, findEdit->text(), matchCase->isChecked());
    });
    if (replace) {
        QPushButton* one = buttons->addButton(QStringLiteral("置換して次に"), QDialogButtonBox::ActionRole);
        QPushButton* all = buttons->addButton(QStringLiteral("すべて置換"), QDialogButtonBox::ActionRole);
        // The selection counts only when it equals the search text under the current case rule and
        // that text is not empty, so a stale selection is never replaced.
        auto matches = [&] {
            const Qt::CaseSensitivity cs = matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
            return target && selectedText(target).compare(findEdit->text(), cs) == 0 && !findEdit->text().isEmpty();
        };
        QObject::connect(one, &QPushButton::clicked, &dialog, [&] {
            if (!target) return;
            // The current match is replaced only if it is still selected, then the next match is
            // selected.
            if (matches()) replaceSelection(target, replaceEdit->text());
            findNext(target, findEdit->text(), matchCase->isChecked());
        });
        QObject::connect(all, &QPushButton::clicked, &dialog, [&] {
            if (!target) return;
            // From the start: every match, once each (a replacement that holds
            // the sought text is not searched again).
            moveToStart(target);
            // The loop ends when findNext finds nothing more or the target is gone.
            while (target && findNext(target, findEdit->text(), matchCase->isChecked()))
                replaceSelection(target, replaceEdit->text());
        });
    }
    QPushButton* close = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // The script waits until the dialog closes; events run meanwhile.
    dialog.exec();
}

}  // namespace vks::gui

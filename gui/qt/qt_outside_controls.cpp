/*
 * Creates the widgets of outside controls, trying the item views first and then rich text and
 * browsers. It also moves plain text in and out of text-edit widgets, with CR LF line ends on the
 * script's side.
 */
#include "gui/qt/qt_outside_controls.h"
#include "gui/qt/qt_item_views.h"

#include <algorithm>

#include <QTextEdit>

#include "gui/qt/qt_browser.h"
#include "gui/qt/qt_rich_text.h"

namespace vks::gui {

QWidget* createOutsideWidget(Kind kind, QWidget* holder) {
    if (QWidget* view = createItemView(kind, holder)) return view;
    switch (kind) {
    case Kind::RichText:
        return new RichTextEdit(holder);
    case Kind::Browser:
        return new BrowserFrame(holder);
    default:
        return nullptr;
    }
}

}  // namespace vks::gui

namespace vks::gui {

bool outsideText(QWidget* w, QString* text) {
    if (auto* edit = qobject_cast<QTextEdit*>(w)) {
        *text = edit->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
        return true;
    }
    return false;
}

bool setOutsideText(QWidget* w, const QString& text) {
    if (auto* edit = qobject_cast<QTextEdit*>(w)) {
        QString plain = text;
        // CR LF first, then any lone CR, become LF, so "a\r\nb\rc" is set as three lines.
        edit->setPlainText(plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
        return true;
    }
    return false;
}

}  // namespace vks::gui

// Text and positions between the language and Qt's text widgets: lines end
// in CR LF in the language and in "\n" in the widgets, so a caret or
// selection number a script sees counts each line break as two characters.
#pragma once
#include <QString>
#include <algorithm>

namespace vks::gui {

// Lines end in CR LF in the language, in "\n" in the widgets.
inline QString toWidgetText(const QString& t) {
    QString s = t;
    return s.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}
inline QString fromWidgetText(const QString& t) {
    QString s = t;
    return s.replace(u'\n', QStringLiteral("\r\n"));
}
// A position in the widget's text as counted in the language's text, and back.
inline int toScriptPos(const QString& widgetText, int pos) {
    return pos + int(widgetText.left(pos).count(u'\n'));
}
inline int toWidgetPos(const QString& scriptText, int pos) {
    pos = std::clamp(pos, 0, int(scriptText.size()));
    return pos - int(scriptText.left(pos).count(QStringLiteral("\r\n")));
}

}  // namespace vks::gui

// The widgets behind the outside controls (list views, tree views, toolbars,
// progress bars, status bars, tab strips, sliders, rich-text boxes, browsers
// and grids), and their entries as the object model counts them.
#pragma once
#include <QStringList>
#include <QWidget>

#include "gui/backend.h"

namespace vks::gui {

// A new widget of an outside kind inside `holder`, set up as a freshly added
// control of that kind is; null for any other kind.
QWidget* createOutsideWidget(Kind kind, QWidget* holder);

}  // namespace vks::gui

namespace vks::gui {

// The text of a rich-text box (plain); false for other widgets.
bool outsideText(QWidget* w, QString* text);
bool setOutsideText(QWidget* w, const QString& text);

}  // namespace vks::gui

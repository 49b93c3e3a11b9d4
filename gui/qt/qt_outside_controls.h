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

// Entries of a list view (its items) or tree view (every node, parents before
// their children); false when the widget is neither.
bool outsideItems(QWidget* w, QStringList* out);
// Adds an entry at the end (a tree view: a top-level node); -1 when the
// widget takes no entries of this kind.
int addOutsideItem(QWidget* w, const QString& text);
// Replaces all entries; false when the widget is neither.
bool setOutsideItems(QWidget* w, const QStringList& entries);
// Removes entry `index` (from 0, in the order of outsideItems); a tree node
// goes with its children.
bool removeOutsideItem(QWidget* w, int index);

}  // namespace vks::gui

namespace vks::gui {

// The text of a rich-text box (plain) or of a grid's current cell; false for
// other widgets.
bool outsideText(QWidget* w, QString* text);
bool setOutsideText(QWidget* w, const QString& text);

}  // namespace vks::gui

// Property words and 追加 of the extended controls (list views, tree views,
// toolbars, tab strips, status bars, progress bars, sliders, grids).
// Internal to gui/.
#pragma once
#include <optional>

#include "commands/object_hooks.h"
#include "gui/control_items.h"
#include "gui/property_words.h"

namespace vks::gui {

// A read: the value, or nullopt when the word is not the control's own (the
// common words are tried next). Missing items and unknown item words are
// reported here (unless quiet) and read as "".
std::optional<QString> readExtended(GuiObjects& o, ObjId id, const QString& word, bool quiet);
// A set: false when the word is not the control's own.
bool setExtended(GuiObjects& o, ObjId id, const QString& word, const SetValue& v);
// 追加 into an extended control; false when the kind takes nothing.
bool addToControl(GuiObjects& o, ObjId id, const AddRequest& request);
// Removes item n (from 1) of a list view or tree view (消す).
void removeControlItem(GuiObjects& o, ObjId id, int n);

// The values of a list text ("、" and "，" count as ","), unescaped; none for "".
QStringList listItems(const QString& text);
// The lines of a table text (CR LF, LF or CR); one line break at the end is dropped.
QStringList tableLines(const QString& text);

// Grids (gui/grid_words.cpp): the current cell (the selection shrinks to it),
// and a table written from a cell on, growing the grid where it does not fit.
void setCurrentCell(GridData& g, int col, int row);
void writeTable(GridData& g, int row, int col, const QStringList& lines);

// Adding items, shared by the words and 追加.
void addListViewItems(GuiObjects& o, ObjId id, const QString& text, const QString& picture, bool several);
void addTreeNodes(GuiObjects& o, ObjId id, const QString& parent, const QString& text, const QString& picture,
                  bool several);

}  // namespace vks::gui

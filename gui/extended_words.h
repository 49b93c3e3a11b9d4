// Property words and 追加 of the extended controls (list views, tree views,
// toolbars, tab strips, status bars, progress bars, sliders, grids).
// Internal to gui/.
#pragma once
#include <optional>

#include "gui/object_requests.h"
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
QStringList listItems(QStringView text);
// Calls each(QStringView line) for every line of a table text (CR LF, LF or CR
// between lines; one line break at the end is dropped), in place.
template <typename Each>
void forEachTableLine(QStringView text, Each each) {
    qsizetype end = text.size();
    if (text.endsWith(u"\r\n")) end -= 2;
    else if (text.endsWith(u'\n') || text.endsWith(u'\r')) end -= 1;
    if (end <= 0) return;
    for (qsizetype from = 0;;) {
        qsizetype at = from;
        while (at < end && text[at] != u'\n' && text[at] != u'\r') ++at;
        each(text.sliced(from, at - from));
        if (at >= end) return;
        from = at + (text[at] == u'\r' && text[at + 1] == u'\n' ? 2 : 1);
    }
}
// How many lines forEachTableLine gives.
qsizetype tableLineCount(QStringView text);

// Grids (gui/grid_words.cpp): the current cell (the selection shrinks to it),
// and a table written from a cell on, growing the grid where it does not fit.
void setCurrentCell(GridData& g, int col, int row);
void writeTable(GridData& g, int row, int col, const QString& table);

// Adding items, shared by the words and 追加.
void addListViewItems(GuiObjects& o, ObjId id, const QString& text, const QString& picture, bool several);
void addTreeNodes(GuiObjects& o, ObjId id, const QString& parent, const QString& text, const QString& picture,
                  bool several);

}  // namespace vks::gui

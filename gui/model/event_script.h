// The text form of scripted user actions, for tests of event procedures on
// the headless backend (`vakusu --console --events=FILE script.vks`).
//
// One action per line; "#" starts a comment. Actions happen while the script
// waits for events (待機, 待て, a modal window ...), one after the other. A
// line may begin with "@MS": that action waits until MS milliseconds have
// passed since the start. Actions, each naming its object as a
// script would (ボタン1, ウィンドウ2のボタン1, ウィンドウ2):
//
//   click OBJ / rclick OBJ / dblclick OBJ    mouse clicks (check boxes toggle)
//   mousedown|mouseup|mousemove OBJ BUTTON X Y
//   key OBJ KEY [MODIFIERS]                  KEY: a code, a letter or digit, Enter, Tab, Esc ...
//   type OBJ TEXT                            typed character by character
//   text OBJ TEXT                            the user replaces the text
//   select OBJ N                             a list entry is chosen (from 0)
//   scroll OBJ N                             a scroll bar is moved
//   drop OBJ FILE...                         files are dropped
//   close OBJ                                the user closes a window
//   focus OBJ / activate OBJ / resize OBJ W H
//   menu WINDOW PATH                         a menu item is chosen (PATH as a script names
//                                            it: ファイルの開く)
//   tray タスクトレイ left|right|double       the notification-area icon is clicked
// Extended controls (items count from 1, as scripts count them):
//   item OBJ N                               a list item or tree node (by index) is clicked
//   column OBJ N                             a list view's column header is clicked
//   checkitem OBJ N 0|1                      an item's check box is set
//   expand|collapse OBJ N                    a tree node opens or closes
//   edit OBJ N TEXT                          the label of item N is edited to TEXT
//   tab OBJ N / button OBJ N                 a tab / a toolbar button is clicked
//   slide OBJ VALUE                          a slider is moved
//   cell OBJ COL ROW / cellsel OBJ COL ROW   the current cell / the selection's end of a grid
#pragma once
#include <QList>
#include <QString>

#include "gui/model/model_backend.h"

namespace vks::gui {

// Parses the text of an events file; a line it cannot read goes to `problems`.
QList<ScriptedEvent> parseEventScript(const QString& text, QStringList* problems);

}  // namespace vks::gui

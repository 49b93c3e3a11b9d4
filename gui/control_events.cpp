// Events of the extended controls: the user's choice goes into the items
// first, then the script's procedure runs, named by the control's script
// name and the event phrase (リストビュー1の項目名前をクリック,
// タブ1の2番目のタブをクリック, ツリービュー1を展開).
#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/kinds.h"
#include "language/numbers.h"

namespace vks::gui {

// Turns the dropped files into the single text stored in droppedFiles before the drop procedure
// runs.
QString joinPaths(const QStringList& files);

namespace {

// A linear search over a short list of kinds.
bool isOneOf(Kind k, std::initializer_list<Kind> kinds) {
    for (Kind x : kinds) {
        if (x == k) return true;
    }
    return false;
}

// Kinds that get the mouse and drop events. keyKind below takes the same kinds without Toolbar for
// key events.
bool mouseKind(Kind k) {
    return isOneOf(k, {Kind::Grid, Kind::ListView, Kind::TreeView, Kind::Slider, Kind::Tab, Kind::Toolbar});
}
bool keyKind(Kind k) { return isOneOf(k, {Kind::Grid, Kind::ListView, Kind::TreeView, Kind::Slider, Kind::Tab}); }

}  // namespace

// Builds the procedure name from the window prefix, the control name and the phrase. For example,
// window フォーム1, registered "フォーム1のリストビュー1" and phrase "をクリック" give "フォーム1のリストビュー1をクリック". If that
// runs nothing, the window type's name is tried instead.
bool GuiObjects::runEventEx(const ObjectRecord& r, const QString& phrase) {
    const ObjectRecord* w = record(r.window);
    const QString prefix = w && !w->windowName.isEmpty() ? w->windowName + u'の' : QString();
    QString name = r.registeredName;
    if (!prefix.isEmpty() && name.startsWith(prefix)) name = name.mid(prefix.size());
    // A control without a registered name is called by its kind's script word and number.
    if (name.isEmpty()) name = scriptWord(r.kind) + QString::number(r.number);
    if (runProcedure(prefix + name + phrase, r.id)) return true;
    // Checks again that the control still exists, because the first procedure call may have
    // removed it.
    if (w && !w->windowType.isEmpty() && alive(r.id))
        return runProcedure(w->windowType + u'の' + name + phrase, r.id);
    return false;
}

// Returns false only when the record has no items; any other event counts as handled, even one
// that is ignored. The choice is written into the items before the script's procedure runs, so the
// procedure sees it.
bool GuiObjects::relayControlEvent(const UiEvent& ev, ObjectRecord& rec, bool* answer) {
    if (!rec.items) return false;
    // The record is copied and the items are held by shared pointer, because a procedure may
    // delete the control. run checks alive before every phrase, so later phrases are skipped once
    // the control is gone.
    const ObjectRecord r = rec;  // the record may go while procedures run
    const std::shared_ptr<ControlItems> items = rec.items;
    const ObjId id = r.id;
    const Kind k = r.kind;
    auto run = [&](const QString& phrase) { return alive(id) && runEventEx(r, phrase); };
    auto setMouse = [&] {
        // Stores the button and the position rounded half to even, so x 2.5 becomes 2 and 3.5
        // becomes 4.
        pressedButton_ = QString::number(ev.button);
        mousePosition_ = QPoint(int(roundHalfEven(ev.x)), int(roundHalfEven(ev.y)));
    };
    switch (ev.type) {
    case EvType::Click:
        if (isOneOf(k, {Kind::Grid, Kind::ListView, Kind::TreeView, Kind::Slider})) run(QStringLiteral("をクリック"));
        break;
    case EvType::DblClick:
        if (isOneOf(k, {Kind::Grid, Kind::ListView, Kind::TreeView})) run(QStringLiteral("をダブルクリック"));
        break;
    case EvType::ItemSelect:
        // Only updates the selection; no procedure runs. A row index out of range gives -1, and an
        // unknown tree uid gives 0.
        if (k == Kind::ListView) items->list.selected = ev.key >= 0 && ev.key < items->list.rows.size() ? int(ev.key) : -1;
        else if (k == Kind::TreeView) items->tree.selected = items->tree.nodes.contains(quint32(ev.key)) ? quint32(ev.key) : 0;
        break;
    case EvType::NodeClick:
        // The node is selected before the click procedure, so the script reads the clicked node.
        if (k != Kind::TreeView || !items->tree.nodes.contains(quint32(ev.key))) break;
        items->tree.selected = quint32(ev.key);
        run(QStringLiteral("をクリック"));
        break;
    case EvType::ColumnClick:
        if (k == Kind::ListView && ev.key >= 0 && ev.key < items->list.columns.size())
            run(QStringLiteral("の項目") + items->list.columns[ev.key].text + QStringLiteral("をクリック"));
        break;
    case EvType::ItemCheck:
        if (k == Kind::ListView && ev.key >= 0 && ev.key < items->list.rows.size()) {
            // A nonzero button value means checked.
            items->list.rows[ev.key].checked = ev.button != 0;
        } else if (k == Kind::TreeView && items->tree.nodes.contains(quint32(ev.key))) {
            items->tree.nodes[quint32(ev.key)].checked = ev.button != 0;
        } else {
            break;
        }
        run(QStringLiteral("をチェック"));
        break;
    case EvType::Expand:
    case EvType::Collapse: {
        if (k != Kind::TreeView || !items->tree.nodes.contains(quint32(ev.key))) break;
        const bool open = ev.type == EvType::Expand;
        TreeNode& n = items->tree.nodes[quint32(ev.key)];
        // A node already in the requested state runs nothing.
        if (n.expanded == open) break;
        n.expanded = open;
        run(open ? QStringLiteral("を展開") : QStringLiteral("を折りたたむ"));
        break;
    }
    case EvType::EditStart:
        // Resets the cancel flag before the procedure; the script sets it to refuse. answer tells
        // the caller whether the edit may go ahead.
        labelEditCancel = 0;
        run(QStringLiteral("のラベル編集直前"));
        *answer = labelEditCancel == 0;
        break;
    case EvType::EditEnd: {
        labelEditCancel = 0;
        // The new text is published first, so the procedure can read it before it is applied.
        labelEditText = ev.text;
        run(QStringLiteral("のラベル編集直後"));
        *answer = labelEditCancel == 0;
        if (!*answer) break;
        // The new text is the item's; its key stays.
        if (k == Kind::ListView && ev.key >= 0 && ev.key < items->list.rows.size()) {
            items->list.rows[ev.key].text = ev.text;
        } else if (k == Kind::TreeView && items->tree.nodes.contains(quint32(ev.key))) {
            items->tree.nodes[quint32(ev.key)].text = ev.text;
        } else {
            break;
        }
        // The backend hears of the change only while the control still exists.
        if (alive(id)) backend_->itemsChanged(id, ItemChange::Changed, ev.key);
        break;
    }
    case EvType::TabClick:
        if (k != Kind::Tab || ev.key < 0 || ev.key >= items->tabs.tabs.size()) break;
        items->tabs.selected = int(ev.key);
        // Event indexes count from 0 but phrases count from 1, so key 1 runs "の2番目のタブをクリック", then
        // the plain click.
        run(u'の' + QString::number(ev.key + 1) + QStringLiteral("番目のタブをクリック"));
        run(QStringLiteral("をクリック"));
        break;
    case EvType::ButtonClick:
        if (k == Kind::Toolbar && ev.key >= 0 && ev.key < items->toolbar.buttons.size())
            run(u'の' + QString::number(ev.key + 1) + QStringLiteral("番目のボタンをクリック"));
        break;
    case EvType::CellMove: {
        if (k != Kind::Grid) break;
        GridData& g = items->grid;
        // The cell is clamped into the grid: with cols 4, x 9 gives column 3. Moving to the same
        // cell runs nothing. 移動前 runs while the old cell is still current, and the selection then
        // shrinks to the new cell.
        const int col = std::clamp(int(ev.x), 0, g.cols - 1), row = std::clamp(int(ev.y), 0, g.rows - 1);
        if (col == g.col && row == g.row) break;
        run(QStringLiteral("のセルを移動前"));
        g.col = g.colSel = col;
        g.row = g.rowSel = row;
        run(QStringLiteral("のセルを移動"));
        break;
    }
    case EvType::SelChange: {
        if (k != Kind::Grid) break;
        GridData& g = items->grid;
        // Moves only the other corner of the selection; the current cell stays.
        g.colSel = std::clamp(int(ev.x), 0, g.cols - 1);
        g.rowSel = std::clamp(int(ev.y), 0, g.rows - 1);
        run(QStringLiteral("が変化"));
        break;
    }
    case EvType::Change:
        if (k != Kind::Slider) break;
        run(QStringLiteral("が変化"));
        // A slider change runs both phrasings, in this order.
        run(QStringLiteral("が変化した"));
        break;
    case EvType::Scroll:
        if (k == Kind::Grid || k == Kind::Slider) run(QStringLiteral("を移動"));
        break;
    case EvType::MouseDown:
        if (!mouseKind(k)) break;
        setMouse();
        run(QStringLiteral("でマウスのボタンを下げる"));
        break;
    case EvType::MouseMove:
        if (!mouseKind(k)) break;
        setMouse();
        run(QStringLiteral("でマウスが動く"));
        break;
    case EvType::MouseUp:
        if (!mouseKind(k)) break;
        setMouse();
        // Button 2 gives a right click and button 1 a left click. The button-up phrase runs for
        // every button.
        if (ev.button == 2) run(QStringLiteral("を右クリック"));
        else if (ev.button == 1) run(QStringLiteral("を左クリック"));
        run(QStringLiteral("でマウスのボタンを上げる"));
        break;
    case EvType::KeyDown:
    case EvType::KeyUp: {
        if (!keyKind(k)) break;
        const bool down = ev.type == EvType::KeyDown;
        // The key name is kept; KeyPress builds its phrase from the name set by the last KeyDown
        // or KeyUp.
        pressedKey_ = keyName(ev.key, ev.shift);
        run(down ? QStringLiteral("でキーボードを押す") : QStringLiteral("でキーボードを離す"));
        // A key with shift state also goes to the window, but only while the control still exists.
        if (ev.shift != 0 && alive(id)) windowKeys(r.window, down);
        break;
    }
    case EvType::KeyPress:
        if (!keyKind(k)) break;
        run(u'に' + pressedKey_ + QStringLiteral("を入力"));
        run(QStringLiteral("に入力"));
        break;
    case EvType::Drop:
        if (!mouseKind(k) || ev.files.isEmpty()) break;
        // A drop with no files is ignored; the joined paths are stored before the procedure runs.
        e_.droppedFiles = joinPaths(ev.files);
        run(QStringLiteral("にドラッグ＆ドロップ"));
        break;
    default:
        break;
    }
    // True means the control has items, whether or not the event did anything.
    return true;
}

}  // namespace vks::gui

// Menus of windows as a real menu bar with menus and actions, pop-up menus,
// and the notification-area icon.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>

#include "gui/qt/qt_backend.h"
#include "gui/qt/qt_services.h"
#include "gui/qt/qt_window_styles.h"

namespace vks::gui {

// Entries are kept per window under their entry number. A menu goes into both maps, so it can hold
// children and take attributes; items and separators go only into actions. Windows that are not
// main windows get no menus.
void QtBackend::addMenuEntry(ObjId window, int entry, int parent, MenuEntryKind kind, const QString& text) {
    auto* main = qobject_cast<QMainWindow*>(widget(window));
    if (!main) return;
    MenuEntries& m = menus_[window];
    // Parent 0 means the top level, where a menu goes onto the window's menu bar.
    QMenu* holder = parent ? m.menus.value(parent).data() : nullptr;
    // A nonzero parent that is not a known menu drops the entry silently.
    if (parent && !holder) return;
    if (kind == MenuEntryKind::Menu) {
        QMenu* menu = holder ? holder->addMenu(text) : main->menuBar()->addMenu(text);
        m.menus.insert(entry, menu);
        m.actions.insert(entry, menu->menuAction());
        return;
    }
    // At the top level only menus are placed; items and separators need a menu to hold them.
    if (!holder) return;
    if (kind == MenuEntryKind::Separator) {
        m.actions.insert(entry, holder->addSeparator());
        return;
    }
    // "Text\tCtrl+S": the part after the tab is shown at the right and,
    // when it names keys, also chooses the item.
    QAction* action = holder->addAction(text);
    // The text after the first tab, e.g. "Save\tCtrl+S" gives "Ctrl+S"; with no tab it is empty
    // and no shortcut is set.
    const QString keys = text.section(u'\t', 1);
    if (!keys.isEmpty()) {
        const QKeySequence sequence(keys, QKeySequence::PortableText);
        // Text that does not parse as keys gives an empty sequence or Key_unknown, and is then
        // only shown.
        if (!sequence.isEmpty() && sequence[0].key() != Qt::Key_unknown) {
            action->setShortcut(sequence);
            // The key works only while this window is the active one.
            action->setShortcutContext(Qt::WindowShortcut);
        }
    }
    // The action is the connection's context, so the connection goes away with the action.
    QObject::connect(action, &QAction::triggered, action, [this, window, entry] {
        UiEvent ev;
        ev.target = window;
        ev.type = EvType::Menu;
        ev.key = entry;
        // After the menu has closed, as a click arrives.
        post(ev);
    });
    m.actions.insert(entry, action);
}

void QtBackend::setMenuEntry(ObjId window, int entry, MenuAttr attr, const QVariant& value) {
    QAction* action = menuAction(window, entry);
    if (!action) return;
    switch (attr) {
    case MenuAttr::Checked:
        // A true value turns the check box on, and it stays while the item is checked. False on a
        // checked item leaves it checkable and unchecks it. False on an unchecked item removes the
        // box, so an item never checked shows none.
        action->setCheckable(value.toBool() || action->isChecked());
        action->setChecked(value.toBool());
        break;
    case MenuAttr::Enabled: action->setEnabled(value.toBool()); break;
    // Hidden entries keep their place: shown again, they come back where they were.
    case MenuAttr::Visible: action->setVisible(value.toBool()); break;
    case MenuAttr::Text: action->setText(value.toString()); break;
    }
}

// Null for an unknown window or entry.
QAction* QtBackend::menuAction(ObjId window, int entry) const {
    return menus_.value(window).actions.value(entry).data();
}

// The bar is emptied and the window's maps dropped, so its entry numbers start afresh.
void QtBackend::removeMenus(ObjId window) {
    if (auto* main = qobject_cast<QMainWindow*>(widget(window))) main->menuBar()->clear();
    menus_.remove(window);
}

// Only entries added as menus can pop up; any other number does nothing.
void QtBackend::popupMenu(ObjId window, int entry, QPoint screenPos) {
    QMenu* menu = menus_.value(window).menus.value(entry).data();
    if (!menu) return;
    // Blocks until an item is chosen or the menu is closed; the item's
    // procedure runs once control is back in the event loop.
    menu->exec(screenPos);
}

void QtBackend::showTrayIcon(ObjId window, const QString& pictureFile, const QString& tip) {
    // One tray icon serves the whole program: later calls only point it at another window and
    // refresh its icon and tip.
    if (!tray_) {
        tray_ = std::make_unique<TrayIcon>();
        QObject::connect(&tray_->icon, &QSystemTrayIcon::activated, &tray_->icon,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             const ObjId w = tray_->window;
                             // The window may have been removed since the icon was shown; the
                             // activation is then ignored.
                             if (!items_.contains(w)) return;
                             // The reason travels as a code in the move event's x. Context,
                             // double-click and any other reason each get their own code.
                             const int code = reason == QSystemTrayIcon::Context       ? 517
                                              : reason == QSystemTrayIcon::DoubleClick ? 515
                                                                                       : 514;
                             UiEvent move;
                             move.target = w;
                             move.type = EvType::MouseMove;
                             move.x = code;
                             send(move);
                             // A double-click sends only the move event. The window is checked
                             // again after send, in case it went away meanwhile.
                             if (code == 515 || !items_.contains(w)) return;
                             activate(w);
                             UiEvent click;
                             click.target = w;
                             click.type = code == 517 ? EvType::MouseUp : EvType::Click;
                             click.button = code == 517 ? 2 : 1;
                             send(click);
                         });
    }
    tray_->window = window;
    // The icon falls back in turn: the given picture, the window's icon, the application's icon,
    // then a stock icon.
    QIcon icon = pictureFile.trimmed().isEmpty() ? QIcon() : iconFromText(pictureFile);
    if (icon.isNull() && widget(window)) icon = widget(window)->windowIcon();
    if (icon.isNull()) icon = QApplication::windowIcon();
    if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    tray_->icon.setIcon(icon);
    tray_->icon.setToolTip(tip);
    tray_->icon.show();
}

// Destroying the TrayIcon also drops the activation connection made on its icon.
void QtBackend::hideTrayIcon() { tray_.reset(); }

void QtBackend::showTrayBalloon(const QString& title, const QString& text) {
    // Without a tray icon the balloon is skipped; it shows the tray's current icon.
    if (tray_) tray_->icon.showMessage(title, text, tray_->icon.icon());
}

}  // namespace vks::gui

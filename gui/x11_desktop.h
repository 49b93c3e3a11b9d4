// Other programs' windows on an X11 display: bringing one to the front by its
// title (through the window manager's _NET_ACTIVE_WINDOW request) and typing
// into the window that has the keyboard (through the XTEST extension).
// libX11 and libXtst are opened when first needed.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "gui/backend.h"

namespace vks::gui {

enum class DesktopResult { Done, NotFound, Unsupported };

// Whether the session's display is X11 and can be reached.
bool x11DesktopAvailable();

// Brings the top-level window whose title is exactly `title` to the front;
// with `processId` not 0, the first window of that process instead.
DesktopResult activateDesktopWindow(const QString& title, qint64 processId = 0);

// The titles of the top-level windows the window manager lists, the one in
// front first, without owned windows (dialogs) and windows without a title.
// Unsupported without an X11 display or a window manager that lists them.
DesktopResult desktopWindowTitles(QStringList* titles);

// Types the keys (KeyDown and KeyUp events with virtual-key codes and the
// typed text, as parseSendKeys makes them) into the focused window.
DesktopResult sendDesktopKeys(const QList<UiEvent>& keys);

}  // namespace vks::gui

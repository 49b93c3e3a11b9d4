// Qt keys as the virtual-key codes that scripts see (KeyName).
#pragma once
#include <Qt>

namespace vks::gui {

// The virtual-key code of a Qt key; 0 when it has none.
int virtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);
// Modifier bits as scripts see them: 1 Shift, 2 Ctrl, 4 Alt.
int modifierBits(Qt::KeyboardModifiers modifiers);
// The Qt key for a virtual-key code (for keystrokes sent by 入力).
int qtKeyOf(int virtualKey);

}  // namespace vks::gui

// Which keys and mouse buttons are down, as the application's own windows saw
// them (the front end records key and button events here). Keys are numbered
// by the Windows virtual-key codes scripts use: "A" 65, Enter 13, Shift 16,
// Ctrl 17, Alt 18. Without windows nothing is ever down.
#pragma once

namespace vks {

void setKeyDown(int virtualKey, bool down);
bool isKeyDown(int virtualKey);
// Everything up (a window lost the focus).
void releaseAllKeys();

}  // namespace vks

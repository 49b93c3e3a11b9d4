/*
 * Keeps one atomic flag per virtual-key code 0..255 with relaxed ordering; codes outside that
 * range are ignored when set and always read as up.
 */
#include "platform/key_state.h"

#include <atomic>

namespace vks {
namespace {
std::atomic<bool> keysDown[256];
}

void setKeyDown(int virtualKey, bool down) {
    if (virtualKey >= 0 && virtualKey < 256) keysDown[virtualKey].store(down, std::memory_order_relaxed);
}

bool isKeyDown(int virtualKey) {
    return virtualKey >= 0 && virtualKey < 256 && keysDown[virtualKey].load(std::memory_order_relaxed);
}

void releaseAllKeys() {
    for (auto& k : keysDown) k.store(false, std::memory_order_relaxed);
}

}  // namespace vks

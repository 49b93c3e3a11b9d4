// The turtle and drawing group's part in the setting items.
#pragma once

namespace vks {

class VKS;

// A setting item stored its value in the engine's settings (its item code,
// language/setting_items.cpp): the turtle and the drawing target take the items
// that steer them (形, 位置, 場所, 向き, 太さ); others are passed over.
void applyTurtleSetting(VKS& e, int code);

}  // namespace vks

// Colours as scripts write them: words (赤, あかいろ, 肌 ...), "&hRRGGBB",
// system colours ("&h8000000F", 16-22), "#n" raw values and the sixteen basic
// colours 0-15. Colour numbers are 0x00BBGGRR; system colours have the top bit set.
#pragma once
#include <QString>
#include <cstdint>

namespace vks {

class VKS;

constexpr int32_t rgbColor(int red, int green, int blue) {
    return int32_t(uint32_t(red & 255) | uint32_t(green & 255) << 8 | uint32_t(blue & 255) << 16);
}
constexpr int colorRed(int32_t c) { return c & 255; }
constexpr int colorGreen(int32_t c) { return (c >> 8) & 255; }
constexpr int colorBlue(int32_t c) { return (c >> 16) & 255; }
constexpr bool isSystemColor(int32_t c) { return c < 0; }
// The system colour of an index (15 button face, 8 window text ...).
constexpr int32_t systemColor(int index) { return int32_t(0x80000000u | uint32_t(index)); }

// The colour a value text stands for; 0 (black) for anything else. The value
// is evaluated with no table words lent.
int32_t colorOf(VKS& e, const QString& text);
// The colour of an already evaluated value.
int32_t colorOfValue(const QString& value);

// "&hRRGGBB" (upper-case digits); a system colour as "&h" and eight digits.
QString colorToText(int32_t color);

}  // namespace vks

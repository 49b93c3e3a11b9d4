/*
 * Translates key codes in both directions between Qt and the virtual-key numbering that scripts
 * use. Letters, digits and function keys are computed arithmetically, and everything else is
 * looked up in one shared table. The keypad is only special when going from Qt to virtual keys.
 * Where several Qt keys share one virtual-key code, the reverse lookup returns the first of them
 * in the table.
 */
#include "gui/qt/key_map.h"

namespace vks::gui {
namespace {

struct Pair {
    int qt, vk;
};

// Searched from the top in both directions, so the order of the entries decides which Qt key
// qtKeyOf returns for a shared code; for example, 13 gives Key_Return, not Key_Enter.
const Pair kKeys[] = {
    {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},   {Qt::Key_Tab, 9},        {Qt::Key_Backtab, 9},
    {Qt::Key_Backspace, 8}, {Qt::Key_Escape, 27}, {Qt::Key_Space, 32},    {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},      {Qt::Key_Right, 39},  {Qt::Key_Down, 40},      {Qt::Key_Home, 36},
    {Qt::Key_End, 35},     {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34},  {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},  {Qt::Key_Shift, 16},  {Qt::Key_Control, 17},   {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},   {Qt::Key_CapsLock, 20}, {Qt::Key_NumLock, 144}, {Qt::Key_ScrollLock, 145},
    {Qt::Key_Print, 44},   {Qt::Key_Menu, 93},   {Qt::Key_Meta, 91},
    // Japanese keyboard punctuation
    {Qt::Key_Colon, 186},  {Qt::Key_Asterisk, 186}, {Qt::Key_Semicolon, 187}, {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},  {Qt::Key_Less, 188},  {Qt::Key_Minus, 189},   {Qt::Key_Equal, 189},
    {Qt::Key_Period, 190}, {Qt::Key_Greater, 190}, {Qt::Key_Slash, 191},  {Qt::Key_Question, 191},
    {Qt::Key_At, 192},     {Qt::Key_QuoteLeft, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219},
    {Qt::Key_Backslash, 220}, {Qt::Key_yen, 220}, {Qt::Key_Bar, 220},     {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221}, {Qt::Key_AsciiCircum, 222}, {Qt::Key_AsciiTilde, 222},
    {Qt::Key_Underscore, 226},
};

}  // namespace

// Only Shift, Ctrl and Alt are counted; Meta and Keypad add nothing, so Shift+Alt gives 1 | 4 = 5.
int modifierBits(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

int virtualKeyOf(int key, Qt::KeyboardModifiers modifiers) {
    // Keypad digits and operators get their own codes, for example keypad 5 gives 96 + 5 = 101.
    // Other keypad keys, such as Enter, fall through to the ordinary mapping below.
    if (modifiers & Qt::KeypadModifier) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        case Qt::Key_Period: return 110;
        case Qt::Key_Slash: return 111;
        default: break;
        }
    }
    // Qt's codes for A–Z and 0–9 already equal the virtual-key codes, so they pass through
    // unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return key;
    // F1 gives 112, so F3 gives 112 + 2 = 114; this covers F1 through F24.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return 112 + (key - Qt::Key_F1);
    for (const Pair& p : kKeys) {
        if (p.qt == key) return p.vk;
    }
    return 0;
}

// This is the inverse of virtualKeyOf without the keypad: 101 gives no keypad key, and any code
// not in the table gives 0.
int qtKeyOf(int vk) {
    if ((vk >= 65 && vk <= 90) || (vk >= 48 && vk <= 57)) return vk;
    if (vk >= 112 && vk <= 135) return Qt::Key_F1 + (vk - 112);
    for (const Pair& p : kKeys) {
        if (p.vk == vk) return p.qt;
    }
    return 0;
}

}  // namespace vks::gui

/*
 * Decides, for each kind of object, which properties it carries and what each starts at.
 * supports() answers whether a kind has a property. PropertyWords::has calls it, so a read or set
 * in properties.cpp of a property outside this table is refused or reads as no word.
 * defaultValue() gives a property's starting value by kind. Both functions depend only on their
 * two arguments and keep no state.
 */
#include "gui/property_store.h"

#include "gui/kinds.h"

namespace vks::gui {
namespace {

// Default colours for defaultValue. All but kWhite have the top bit set and are kept as signed
// qint32, because colour properties are read with toInt().
constexpr qint32 kButtonFace = qint32(0x8000000F);
constexpr qint32 kButtonText = qint32(0x80000012);
constexpr qint32 kWindowBack = qint32(0x80000005);
constexpr qint32 kWindowText = qint32(0x80000008);
constexpr qint32 kWindowFrame = qint32(0x80000006);
constexpr qint32 kWhite = 0xFFFFFF;

// Linear membership test over a short braced list.
bool isOneOf(Kind k, std::initializer_list<Kind> kinds) {
    for (Kind x : kinds) {
        if (x == k) return true;
    }
    return false;
}

// Kinds that carry font properties; ForeColor reuses this set, minus toolbars and tabs.
bool hasFont(Kind k) {
    return isOneOf(k, {Kind::Window, Kind::Button, Kind::Text, Kind::MultiText, Kind::Picture, Kind::Label,
                       Kind::Combo, Kind::EditCombo, Kind::Check, Kind::Option, Kind::List, Kind::Frame,
                       Kind::ListView, Kind::TreeView, Kind::Toolbar, Kind::StatusBar, Kind::Tab,
                       Kind::RichText, Kind::Grid});
}

bool isTextBox(Kind k) { return k == Kind::Text || k == Kind::MultiText; }
// Same three list kinds as isList in properties.cpp.
bool isList(Kind k) { return isOneOf(k, {Kind::List, Kind::Combo, Kind::EditCombo}); }
bool isScroll(Kind k) { return k == Kind::VScroll || k == Kind::HScroll; }

}  // namespace

// A timer carries only Interval and TimerOn, not even Visible. Every other kind is decided by the
// switch, and a property with no case gives false.
bool supports(Kind k, Prop p) {
    if (k == Kind::Timer) return p == Prop::Interval || p == Prop::TimerOn;
    switch (p) {
    case Prop::Caption:
        return isOneOf(k, {Kind::Window, Kind::Button, Kind::Label, Kind::Frame, Kind::Check, Kind::Option});
    case Prop::Text:
        return isTextBox(k) || isList(k) || k == Kind::RichText || k == Kind::Grid;
    // Every kind except the timer can be shown or hidden.
    case Prop::Visible:
        return true;
    case Prop::Enabled:
        return k != Kind::Shape && k != Kind::Line;
    case Prop::ForeColor:
        return hasFont(k) && k != Kind::Toolbar && k != Kind::Tab;
    case Prop::BackColor:
        return !isOneOf(k, {Kind::Image, Kind::Line, Kind::VScroll, Kind::HScroll, Kind::Turtle, Kind::Progress,
                            Kind::Slider, Kind::Toolbar, Kind::Tab, Kind::StatusBar, Kind::Browser});
    case Prop::FillColor:
        return isOneOf(k, {Kind::Window, Kind::Picture, Kind::Shape});
    case Prop::MaskColor:
        return isOneOf(k, {Kind::Button, Kind::Check, Kind::Option});
    // The font properties are granted together.
    case Prop::FontName: case Prop::FontSize: case Prop::FontCharset: case Prop::Bold: case Prop::Italic:
    case Prop::Underline: case Prop::Strike:
        return hasFont(k);
    case Prop::ToolTip:
        return k != Kind::Window && k != Kind::Shape && k != Kind::Line;
    case Prop::TabIndex: case Prop::TabStop:
        // Frames keep a tab index but have no tab stop.
        return !isOneOf(k, {Kind::Window, Kind::Image, Kind::Label, Kind::Shape, Kind::Line, Kind::Turtle})
               && (p == Prop::TabIndex || k != Kind::Frame);
    case Prop::Cursor: case Prop::CursorFile:
        return k != Kind::Shape && k != Kind::Line;
    case Prop::Picture:
        return isOneOf(k, {Kind::Window, Kind::Button, Kind::Picture, Kind::Image, Kind::Check, Kind::Option,
                           Kind::Turtle});
    case Prop::AcceptDrops:
        return !isOneOf(k, {Kind::Shape, Kind::Line, Kind::Turtle, Kind::Progress, Kind::StatusBar});
    case Prop::Dock:
        return isOneOf(k, {Kind::Picture, Kind::Toolbar, Kind::StatusBar, Kind::Tab, Kind::Progress});
    case Prop::Graphical: case Prop::Default: case Prop::Cancel:
        return k == Kind::Button;
    // Text boxes carry all seven. An editable combo carries only SelStart, SelLength and SelText.
    // A rich-text box carries all but PasswordChar and ImeMode.
    case Prop::PasswordChar: case Prop::SelStart: case Prop::SelLength: case Prop::SelText:
    case Prop::MaxLength: case Prop::ReadOnly: case Prop::ImeMode:
        return isTextBox(k) || (k == Kind::EditCombo && p != Prop::PasswordChar && p != Prop::MaxLength &&
                                p != Prop::ReadOnly && p != Prop::ImeMode) ||
               (k == Kind::RichText && p != Prop::PasswordChar && p != Prop::ImeMode);
    case Prop::WordWrap:
        return k == Kind::MultiText || k == Kind::Label || k == Kind::RichText;
    case Prop::Min: case Prop::Max: case Prop::SmallChange: case Prop::LargeChange:
        return isScroll(k) || k == Kind::Slider || k == Kind::Progress;
    case Prop::Value:
        return isScroll(k) || k == Kind::Check || k == Kind::Option || k == Kind::Slider || k == Kind::Progress;
    case Prop::ListIndex: case Prop::Sorted:
        return isList(k);
    case Prop::AutoSize:
        return k == Kind::Picture || k == Kind::Label;
    case Prop::Border:
        return isOneOf(k, {Kind::Picture, Kind::Image, Kind::Label, Kind::Text, Kind::MultiText});
    case Prop::Stretch:
        return k == Kind::Image;
    case Prop::Transparent: case Prop::Alignment:
        return k == Kind::Label;
    case Prop::AutoRedraw: case Prop::ClipControls: case Prop::DrawMode: case Prop::DrawStyle:
    case Prop::ScaleMode:
        return k == Kind::Window || k == Kind::Picture;
    // Shapes and lines both take BorderStyle; only shapes take ShapeKind.
    case Prop::ShapeKind: case Prop::BorderStyle:
        return k == Kind::Shape || (p == Prop::BorderStyle && k == Kind::Line);
    case Prop::BorderWidth: case Prop::BorderColor:
        return k == Kind::Shape || k == Kind::Line;
    // Timers returned above, so no kind reaches these with true.
    case Prop::Interval: case Prop::TimerOn:
        return false;
    case Prop::WindowState: case Prop::Opacity: case Prop::Topmost: case Prop::MinButton: case Prop::MaxButton:
    case Prop::SystemMenu: case Prop::Taskbar: case Prop::Icon: case Prop::DrawLock: case Prop::Movable:
    case Prop::WindowStyle: case Prop::Modal: case Prop::WindowShape:
        return k == Kind::Window;
    }
    return false;
}

// Returns the starting value as the QVariant type the readers expect: a string, bool, int or
// double.
QVariant defaultValue(Kind k, Prop p) {
    switch (p) {
    case Prop::Caption: {
        const KindInfo* info = kindInfo(k);
        // Windows get a fixed caption. Other kinds take the caption from their kind info, or an
        // empty string when the kind has none.
        if (k == Kind::Window) return QStringLiteral("Vakusu");
        return info ? QString::fromUtf16(info->caption) : QString();
    }
    case Prop::Text: case Prop::FontName: case Prop::ToolTip: case Prop::CursorFile: case Prop::Picture:
    case Prop::PasswordChar: case Prop::SelText: case Prop::Icon:
        return QString();
    case Prop::Visible:
        // Objects start hidden; showing a control on the hidden main window also shows that window
        // through showOwnWindow.
        return false;
    case Prop::Enabled:
        return true;
    case Prop::ForeColor:
        return k == Kind::Button ? kButtonText : kWindowText;
    case Prop::BackColor:
        // Windows and picture boxes start white, text, list and view kinds start with the window
        // back colour, and all others start with the button face colour.
        if (k == Kind::Window || k == Kind::Picture) return kWhite;
        if (isTextBox(k) || isList(k) || k == Kind::Shape || k == Kind::ListView || k == Kind::TreeView ||
            k == Kind::Grid || k == Kind::RichText)
            return kWindowBack;
        return kButtonFace;
    case Prop::FillColor:
        // Only windows get a non-zero fill colour.
        return k == Kind::Window ? kWindowFrame : 0;
    case Prop::MaskColor:
        return 0xC0C0C0;
    case Prop::FontSize:
        return 9.0;
    case Prop::FontCharset:
        return 128;
    case Prop::WordWrap:
        return k == Kind::RichText;   // a rich-text box wraps at its width
    case Prop::Bold: case Prop::Italic: case Prop::Underline: case Prop::Strike: case Prop::Graphical:
    case Prop::Default: case Prop::Cancel: case Prop::ReadOnly: case Prop::Sorted: case Prop::Stretch:
    case Prop::Topmost: case Prop::DrawLock: case Prop::TimerOn: case Prop::Modal:
    case Prop::WindowShape:
        return false;
    case Prop::TabIndex: case Prop::Cursor: case Prop::Dock: case Prop::SelStart: case Prop::SelLength:
    case Prop::MaxLength: case Prop::ImeMode: case Prop::Min: case Prop::Value: case Prop::Alignment:
    case Prop::DrawStyle: case Prop::ShapeKind: case Prop::Interval: case Prop::WindowState: case Prop::Opacity:
    case Prop::WindowStyle:
        return 0;
    case Prop::AcceptDrops:
        // These kinds take dropped files from the start.
        return isOneOf(k, {Kind::Text, Kind::MultiText, Kind::Picture, Kind::Image, Kind::Label, Kind::List,
                           Kind::Toolbar, Kind::Tab, Kind::RichText, Kind::Grid, Kind::TreeView, Kind::ListView,
                           Kind::Slider})
                   ? 1
                   : 0;
    case Prop::TabStop: case Prop::ClipControls: case Prop::MinButton: case Prop::MaxButton:
    case Prop::SystemMenu: case Prop::Taskbar: case Prop::Movable:
        return true;
    case Prop::Max:
        // A slider defaults to the range 0..10 with steps 1 and 5. Scroll bars and progress bars
        // default to 0..100 with steps 1 and 10, with Min 0 as set above.
        return k == Kind::Slider ? 10 : 100;
    case Prop::SmallChange:
        return 1;
    case Prop::LargeChange:
        return k == Kind::Slider ? 5 : 10;
    case Prop::ListIndex:
        // -1 means no item is selected, which listText reads as empty.
        return -1;
    case Prop::AutoSize:
        // True exactly for the two kinds that support AutoSize.
        return k == Kind::Picture || k == Kind::Label;
    case Prop::Border:
        // Only text boxes start with a border.
        return isTextBox(k) ? 1 : 0;
    case Prop::Transparent:
        return k == Kind::Label;
    case Prop::AutoRedraw:
        return true;
    case Prop::DrawMode:
        return 13;
    case Prop::ScaleMode:
        // Mode 3 is none of the modes unitOf converts, so geometry starts in plain pixels.
        return 3;
    case Prop::BorderWidth:
        return 1;
    case Prop::BorderColor:
        return kWindowText;
    case Prop::BorderStyle:
        return 1;
    }
    // Reached only for a property without a case, and the returned QVariant is invalid.
    return {};
}

}  // namespace vks::gui

#include "gui/window_styles.h"

#include "gui/picture_ref.h"

#include "gui/backend.h"

namespace vks::gui {

void applyWindowStyle(Backend& backend, ObjId window, int style) {
    struct Frame {
        bool minButton, maxButton, taskbar;
    };
    // Every kind keeps its system menu; tool windows have no task-bar button.
    static constexpr Frame frames[] = {
        {true, true, true},    // plain: sizable, both caption buttons
        {true, false, true},   // fixed: no sizing border, no maximize box
        {false, false, true},  // borderless
        {true, true, false},   // tool window: small caption
        {false, false, false}, // fixed tool window
        {false, false, true},  // full screen: borderless and maximized
    };
    if (style < 0 || style > 5) style = 0;
    backend.set(window, Prop::WindowStyle, style);
    backend.set(window, Prop::MinButton, frames[style].minButton);
    backend.set(window, Prop::MaxButton, frames[style].maxButton);
    backend.set(window, Prop::SystemMenu, true);
    backend.set(window, Prop::Taskbar, frames[style].taskbar);
    if (style == 5) backend.set(window, Prop::WindowState, 2);
}

bool splitIconText(const QString& ref, QString* file, int* number) {
    // The same forms as picture references ("file", "file,number"), paths read the language's way.
    const PictureRef parsed = parsePictureRef(ref);
    *file = parsed.path;
    *number = parsed.number < 0 ? 0 : parsed.number;
    // A negative icon number names no icon.
    QString text = ref;
    text.replace(u'，', u',');
    bool ok = false;
    if (text.section(u',', -1).trimmed().toInt(&ok) < 0 && ok) return false;
    return !file->isEmpty();
}

}  // namespace vks::gui

#include "gui/window_styles.h"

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

bool splitIconSpec(const QString& spec, QString* file, int* number) {
    QString text = spec;
    text.replace(u'，', u',');
    *file = text.trimmed();
    *number = 0;
    // A file name may hold commas itself: only a number after the last one counts.
    const qsizetype comma = text.lastIndexOf(u',');
    if (comma > 0) {
        bool ok = false;
        const int n = text.mid(comma + 1).trimmed().toInt(&ok);
        if (ok) {
            *file = text.left(comma).trimmed();
            *number = n;
        }
    }
    return !file->isEmpty() && *number >= 0;
}

}  // namespace vks::gui

// Functions on the screen, the mouse, the keyboard, the clipboard, windows,
// colours and the system: 貼り付け, 画面の幅, マウスの横, ハンドル, ＲＧＢ,
// ＨＬＳ, 押したキー, フォント一覧, ウィンドウズのバージョン, 環境変数 ...
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <algorithm>
#include <cmath>

#include "engine/host/engine_host.h"
#include "engine/vks.h"
#include "media/drawing.h"
#include "gui/gui_objects.h"
#include "gui/x11_desktop.h"
#include "language/colors.h"
#include "language/lists.h"
#include "language/numbers.h"

namespace vks {
namespace {

using gui::GuiObjects;
using gui::ObjId;
using gui::Prop;

// Null when the engine has no GUI objects; each caller that uses it returns with an empty result
// then.
GuiObjects* objectsOf(VKS& e) { return gui::guiObjects(e); }

// Takes the arguments as c.arguments() gives them, without the blank-text check of functionArgs.
QStringList numberArgs(Call& c) { return c.arguments(); }

void functionPaste(Call& c) {
    VKS& e = c.engine;
    // Goes through e.objects directly, not objectsOf, so there is no null check here.
    c.result = e.objects->clipboardText(e);
}
VKS_FUNCTION(200, functionPaste);

void functionScreenWidth(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = objectsOf(e)) c.result = QString::number(g->backend().screenSize().width());
}
VKS_FUNCTION(201, functionScreenWidth);

void functionScreenHeight(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = objectsOf(e)) c.result = QString::number(g->backend().screenSize().height());
}
VKS_FUNCTION(202, functionScreenHeight);

void functionMouseX(Call& c) {
    VKS& e = c.engine;
    // Taken from GuiObjects, whereas functions 222 and 223 read the backend's cursor position.
    if (GuiObjects* g = objectsOf(e)) c.result = QString::number(g->mousePosition().x());
}
VKS_FUNCTION(203, functionMouseX);

void functionMouseY(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = objectsOf(e)) c.result = QString::number(g->mousePosition().y());
}
VKS_FUNCTION(204, functionMouseY);

void functionDrawX(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = objectsOf(e);
    // The current draw target's drawing position; the result stays empty without a GUI or a record
    // for the target.
    if (const gui::ObjectRecord* r = g ? g->record(g->drawTarget()) : nullptr) c.result = formatNumber(r->drawX);
}
VKS_FUNCTION(205, functionDrawX);

void functionDrawY(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = objectsOf(e);
    if (const gui::ObjectRecord* r = g ? g->record(g->drawTarget()) : nullptr) c.result = formatNumber(r->drawY);
}
VKS_FUNCTION(206, functionDrawY);

// 色（x，y）: the colour of a point of the drawing; no point: the drawing position.
void functionPointColor(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = objectsOf(e);
    if (!g) return;
    const QStringList args = numberArgs(c);
    double x = toNumber(args.value(0)), y = toNumber(args.value(1));
    const ObjId target = g->drawTarget();
    // The point (0, 0) stands for "no point", so asking for it reads the drawing position instead.
    if (x == 0 && y == 0) {
        if (const gui::ObjectRecord* r = g->record(target)) {
            x = r->drawX;
            y = r->drawY;
        }
    }
    draw::Drawing* d = draw::Drawing::of(e);
    // Coordinates are rounded with lround, halves away from zero: 2.5 reads pixel 3.
    c.result = colorToText(d->pixel(target, int(std::lround(x)), int(std::lround(y))));
}
VKS_FUNCTION(207, functionPointColor);

void functionHandle(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = objectsOf(e)) c.result = QString::number(GuiObjects::handleOf(g->currentWindow()));
}
VKS_FUNCTION(208, functionHandle);

void functionDcHandle(Call& c) {
    VKS& e = c.engine;
    // The window's handle plus one; no separate device context is looked up.
    if (GuiObjects* g = objectsOf(e)) c.result = QString::number(GuiObjects::handleOf(g->currentWindow()) + 1);
}
VKS_FUNCTION(209, functionDcHandle);

// マウスカーソル: the program's pointer while one is set, else the current window's own.
void functionMousePointer(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = objectsOf(e);
    if (!g) return;
    // 0 means the program has set no pointer of its own.
    int pointer = g->backend().applicationCursor();
    if (pointer == 0) pointer = g->backend().get(g->currentWindow(), Prop::Cursor).toInt();
    c.result = QString::number(pointer);
}
VKS_FUNCTION(210, functionMousePointer);

// The number is read as a 16-bit value and clamped into 0..255, so 300 gives 255 and -5 gives 0.
int colorPart(const QString& value) { return std::clamp(int(toInt16(toNumber(value))), 0, 255); }

void functionRgb(Call& c) {
    const QStringList args = numberArgs(c);
    // A missing argument reads as 0.
    c.result = colorToText(rgbColor(colorPart(args.value(0)), colorPart(args.value(1)), colorPart(args.value(2))));
}
VKS_FUNCTION(211, functionRgb);

// The kernel's version stands for the system's version.
QList<int> versionParts() {
    // Each dot-separated piece counts only its leading digits: a kernel version
    // "5.15.0-91-generic" gives 5, 15 and 0.
    QList<int> parts;
    for (const QString& p : QSysInfo::kernelVersion().split(u'.')) {
        int n = 0;
        for (QChar c : p) {
            if (!c.isDigit()) break;
            n = n * 10 + c.digitValue();
        }
        parts.append(n);
    }
    while (parts.size() < 3) parts.append(0);
    return parts;
}

void functionSystemVersion(Call& c) {
    const QList<int> v = versionParts();
    c.result = QString::number(v[0]) + u'.' + QString::number(v[1]);
}
VKS_FUNCTION(212, functionSystemVersion);

// Only the low 16 bits of the third part are kept: 70000 gives 4464.
void functionSystemBuild(Call& c) { c.result = QString::number(versionParts()[2] & 0xFFFF); }
VKS_FUNCTION(213, functionSystemBuild);

void functionSystemName(Call& c) {
#if defined(Q_OS_LINUX)
    c.result = QStringLiteral("Linux");
#elif defined(Q_OS_WIN)
    c.result = QStringLiteral("Windows NT");
#else
    c.result = QSysInfo::productType();
#endif
}
VKS_FUNCTION(214, functionSystemName);

void functionEnvironment(Call& c) {
    const QStringList args = numberArgs(c);
    // The name is passed in the local 8-bit encoding; an unset variable gives an empty result.
    c.result = qEnvironmentVariable(args.value(0).toLocal8Bit().constData());
}
VKS_FUNCTION(215, functionEnvironment);

// 起動中: "1" when the host says the script runs, or another copy of the
// interpreter runs for this user.
void functionAlreadyRunning(Call& c) {
    VKS& e = c.engine;
    // A host may say so itself (an editor running the script it debugs).
    if (e.host && e.host->runningFlag()) {
        c.result = QStringLiteral("1");
        return;
    }
    // Set before the scan so that every early return below leaves "0".
    c.result = QStringLiteral("0");
#if defined(Q_OS_LINUX)
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString ownPid = QString::number(QCoreApplication::applicationPid());
    // An unresolvable own path skips the scan and the result stays "0".
    if (self.isEmpty()) return;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        // The own process and entries that are not process numbers are skipped.
        if (pid == ownPid || !pid.front().isDigit()) continue;
        // Another process counts when its executable link resolves to the same file as this
        // program.
        if (QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).canonicalFilePath() == self) {
            c.result = QStringLiteral("1");
            return;
        }
    }
#endif
}
VKS_FUNCTION(216, functionAlreadyRunning);

void functionCommandLine(Call& c) {
    VKS& e = c.engine;
    c.result = e.commandLineText;
}
VKS_FUNCTION(217, functionCommandLine);

// Hue, lightness and saturation, each 0 to 240, as the colour dialog counts them.
double hueToRgb(double n1, double n2, double hue) {
    // The hue is wrapped into 0..240 once; the curve rises over 0..40, stays at n2 up to 120,
    // falls over 120..160 and stays at n1 beyond, each section being a sixth of the circle.
    if (hue < 0) hue += 240;
    if (hue > 240) hue -= 240;
    if (hue < 40) return n1 + ((n2 - n1) * hue + 20) / 40;
    if (hue < 120) return n2;
    if (hue < 160) return n1 + ((n2 - n1) * (160 - hue) + 20) / 40;
    return n1;
}

void functionHls(Call& c) {
    const QStringList args = numberArgs(c);
    // Each argument is read as a 16-bit number and clamped into 0..240.
    const double h = std::clamp<double>(toInt16(toNumber(args.value(0))), 0, 240);
    const double l = std::clamp<double>(toInt16(toNumber(args.value(1))), 0, 240);
    const double s = std::clamp<double>(toInt16(toNumber(args.value(2))), 0, 240);
    int r, g, b;
    if (s == 0) {
        // Without saturation the colour is a grey: lightness 240 gives 255, 120 gives 127 after
        // truncation.
        r = g = b = int(l * 255 / 240);
    } else {
        // The +120 terms are half of the 240 scale and round the divisions instead of truncating
        // them.
        const double m2 = l <= 120 ? (l * (240 + s) + 120) / 240 : l + s - (l * s + 120) / 240;
        const double m1 = 2 * l - m2;
        // The 0..240 result is scaled to 0..255, +120 rounding, then clamped; for example h 0, l
        // 120, s 240 gives m2 240.5 and m1 -0.5, hence red 255, green 0, blue 0.
        auto part = [&](double hue) { return std::clamp(int((hueToRgb(m1, m2, hue) * 255 + 120) / 240), 0, 255); };
        // Red is taken a third of the circle ahead and blue a third behind; hueToRgb wraps them
        // back into range.
        r = part(h + 80);
        g = part(h);
        b = part(h - 80);
    }
    c.result = colorToText(rgbColor(r, g, b));
}
VKS_FUNCTION(221, functionHls);

void functionScreenMouseX(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = objectsOf(e)) c.result = QString::number(g->backend().cursorPos().x());
}
VKS_FUNCTION(222, functionScreenMouseX);

void functionScreenMouseY(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = objectsOf(e)) c.result = QString::number(g->backend().cursorPos().y());
}
VKS_FUNCTION(223, functionScreenMouseY);

void functionPressedButton(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = objectsOf(e)) c.result = g->pressedButton();
}
VKS_FUNCTION(224, functionPressedButton);

void functionPressedKey(Call& c) {
    VKS& e = c.engine;
    if (GuiObjects* g = objectsOf(e)) c.result = g->pressedKey();
}
VKS_FUNCTION(225, functionPressedKey);

// 起動中プログラム一覧: the titles of the desktop's windows, front first, as
// the window manager lists them; without one, this program's visible windows.
void functionWindowTitles(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = objectsOf(e);
    if (!g) return;
    QStringList titles;
    if (gui::desktopWindowTitles(&titles) == gui::DesktopResult::Done) {
        // Escaping keeps commas inside titles from splitting the list.
        for (QString& t : titles) t = escapeListItem(t);
        c.result = titles.join(u',');
        return;
    }
    // Reached only when the desktop query does not report Done; windows with an empty caption are
    // left out as well.
    for (gui::ObjId w : g->windows()) {
        const QString title = g->backend().get(w, Prop::Caption).toString();
        if (g->backend().get(w, Prop::Visible).toBool() && !title.isEmpty()) titles.append(escapeListItem(title));
    }
    c.result = titles.join(u',');
}
VKS_FUNCTION(226, functionWindowTitles);

void functionFonts(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = objectsOf(e);
    if (!g) return;
    QStringList names;
    for (const QString& f : g->backend().fontFamilies()) {
        // Family names that begin with '@' are left out.
        if (!f.startsWith(u'@')) names.append(escapeListItem(f));
    }
    c.result = names.join(u',');
}
VKS_FUNCTION(227, functionFonts);

void functionPenColor(Call& c) {
    VKS& e = c.engine;
    // Read from the settings, so it needs no GUI.
    c.result = colorToText(e.settings().penColor);
}
VKS_FUNCTION(228, functionPenColor);

void functionActiveTitle(Call& c) {
    VKS& e = c.engine;
    GuiObjects* g = objectsOf(e);
    if (!g) return;
    const gui::ObjId w = g->backend().activeWindow();
    // A zero id means no active window and leaves the result empty; titles are cut to 256
    // characters.
    if (w) c.result = g->backend().get(w, Prop::Caption).toString().left(256);
}
VKS_FUNCTION(229, functionActiveTitle);

}  // namespace
}  // namespace vks

// Setting items: assignments to the words of the setting table. Items whose
// effect lies in the window or drawing groups keep their value in the engine's
// settings and tell those groups; the music items are read when music plays.
#include <algorithm>
#include <cmath>

#include "commands/turtle.h"
#include "engine/vks.h"
#include "language/colors.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/resources.h"
#include "platform/paths.h"

namespace vks {

namespace {

enum SettingCode {
    kColor = 1, kShape = 2, kBackground = 3, kTitle = 4, kPosition = 5, kPlace = 6, kHeading = 7,
    kWidth = 8, kMousePointer = 10, kWorkFolder = 11, kInstrument = 12, kTempo = 13, kDictionary = 14,
    kJpegProgressive = 15, kJpegQuality = 16, kFtpPassword = 30, kFtpUser = 31, kFtpServer = 32,
    kStartupArgs = 33, kSettingsFile = 34, kLocalVariables = 35,
};

void applied(VKS& e, int code) {
    // Windows take the background and the mouse pointer, then the turtle and
    // the drawing target take the items that steer them.
    if (code == kBackground) {
        e.objects->setWindowBackground(e, e.settings().backgroundColor);
        if (e.ui) e.ui->processEvents();
    } else if (code == kMousePointer) {
        e.objects->setMousePointer(e, e.settings().mousePointer, e.settings().mousePointerFile);
    }
    applyTurtleSetting(e, code);
}

// 色は　赤: the pen colour.
void settingColor(Call& c) {
    VKS& e = c.engine;
    e.settings().penColor = colorOf(e, c.statement.arg1);
    applied(e, kColor);
}
VKS_SETTING(kColor, settingColor);

// 形は　カメ / 「a.bmp」: the turtle picture.
void settingShape(Call& c) {
    VKS& e = c.engine;
    e.settings().turtleShape = e.evalArg(c.statement.arg1);
    applied(e, kShape);
}
VKS_SETTING(kShape, settingShape);

// 背景は　白: the background colour of the current window.
void settingBackground(Call& c) {
    VKS& e = c.engine;
    e.settings().backgroundColor = colorOf(e, c.statement.arg1);
    applied(e, kBackground);
    if (e.ui) e.ui->processEvents();
}
VKS_SETTING(kBackground, settingBackground);

// タイトルは　TEXT
void settingTitle(Call& c) {
    VKS& e = c.engine;
    e.settings().title = e.evalArg(c.statement.arg1);
    if (e.ui) e.ui->setApplicationTitle(e.settings().title);
}
VKS_SETTING(kTitle, settingTitle);

// 位置は　x，y / 中央: the pen position, as written (the drawing group reads it).
void settingPosition(Call& c) {
    VKS& e = c.engine;
    e.settings().turtlePosition = c.statement.arg1;
    applied(e, kPosition);
}
VKS_SETTING(kPosition, settingPosition);

// 場所は　OBJECT: what is drawn on.
void settingPlace(Call& c) {
    VKS& e = c.engine;
    e.settings().drawTargetName = c.statement.arg1;
    applied(e, kPlace);
}
VKS_SETTING(kPlace, settingPlace);

// 向きは　DEGREES: compass degrees (0 up, 90 right) turned into the heading.
void settingHeading(Call& c) {
    VKS& e = c.engine;
    double h = 90 - e.evalNumber(c.statement.arg1);
    if (h < 0) h = std::fabs(std::fmod(std::round(h), 360.0) + 360);
    e.settings().turtleHeading = h;
    applied(e, kHeading);
}
VKS_SETTING(kHeading, settingHeading);

// 太さは　N: the drawing width.
void settingWidth(Call& c) {
    VKS& e = c.engine;
    e.settings().drawWidth = e.evalNumber(c.statement.arg1);
    applied(e, kWidth);
}
VKS_SETTING(kWidth, settingWidth);

// マウスカーソルは　砂時計 / 11 / 「a.cur」: a number, a pointer word, or a
// picture file (more than three characters), which gives pointer 99.
void settingMousePointer(Call& c) {
    VKS& e = c.engine;
    const QString value = e.evalArg(c.statement.arg1);
    int pointer = toInt32(toNumber(value));
    if (pointer == 0) {
        if (tableHas(207, value)) {
            pointer = toInt32(toNumber(tableValue(207, value)));
        } else if (value.size() > 3) {
            pointer = 99;
            e.settings().mousePointerFile = value;
        }
    }
    e.settings().mousePointer = pointer;
    applied(e, kMousePointer);
}
VKS_SETTING(kMousePointer, settingMousePointer);

// 作業フォルダは　PATH: the current folder.
void settingWorkFolder(Call& c) {
    VKS& e = c.engine;
    const QString path = e.evalArg(c.statement.arg1);
    if (!setCurrentFolder(path)) e.reportError(201, Icon::Error, path);
}
VKS_SETTING(kWorkFolder, settingWorkFolder);

// 音色は　N, テンポは　N
void settingInstrument(Call& c) {
    VKS& e = c.engine;
    e.settings().musicInstrument = toInt16(e.evalNumber(c.statement.arg1));
    applied(e, kInstrument);
}
VKS_SETTING(kInstrument, settingInstrument);

void settingTempo(Call& c) {
    VKS& e = c.engine;
    e.settings().musicTempo = toInt16(e.evalNumber(c.statement.arg1));
    applied(e, kTempo);
}
VKS_SETTING(kTempo, settingTempo);

// 辞書は　NAME: the variable 辞書保存 uses, as written.
void settingDictionary(Call& c) {
    VKS& e = c.engine;
    e.settings().dictionaryVariable = c.statement.arg1;
}
VKS_SETTING(kDictionary, settingDictionary);

// JPEGプログレッシブは　1 / 0: a value that is no number sets it and is reported.
void settingJpegProgressive(Call& c) {
    VKS& e = c.engine;
    const QString value = e.evalArg(c.statement.arg1);
    if (isNumeric(value)) {
        e.settings().jpegProgressive = toNumber(value) == 1;
    } else {
        e.settings().jpegProgressive = true;
        e.reportError(8, Icon::Information, value);
    }
}
VKS_SETTING(kJpegProgressive, settingJpegProgressive);

// JPEG圧縮率は　N: the JPEG quality, 1 to 100; 0 stands for the middle, 50.
void settingJpegQuality(Call& c) {
    VKS& e = c.engine;
    const QString value = e.evalArg(c.statement.arg1);
    if (!isNumeric(value)) {
        e.reportError(8, Icon::Information, value);
        return;
    }
    const int32_t q = toInt32(toNumber(value));
    e.settings().jpegQuality = q == 0 ? 50 : std::clamp(q, 1, 100);
}
VKS_SETTING(kJpegQuality, settingJpegQuality);

// The FTP account. The password is kept in memory only and never shown.
void settingFtpPassword(Call& c) {
    VKS& e = c.engine;
    e.settings().ftpPassword = e.evalArg(c.statement.arg1);
}
void settingFtpUser(Call& c) {
    VKS& e = c.engine;
    e.settings().ftpUser = e.evalArg(c.statement.arg1);
}
void settingFtpServer(Call& c) {
    VKS& e = c.engine;
    e.settings().ftpServer = e.evalArg(c.statement.arg1);
}
VKS_SETTING(kFtpPassword, settingFtpPassword);
VKS_SETTING(kFtpUser, settingFtpUser);
VKS_SETTING(kFtpServer, settingFtpServer);

// 起動時設定は　TEXT: the command line a script sees, only under an editor.
void settingStartupArgs(Call& c) {
    VKS& e = c.engine;
    if (e.control().mode == 1) e.commandLineText = e.evalArg(c.statement.arg1);
}
VKS_SETTING(kStartupArgs, settingStartupArgs);

// 設定ファイルは　PATH
void settingSettingsFile(Call& c) {
    VKS& e = c.engine;
    e.settings().settingsFilePath = e.evalArg(c.statement.arg1);
}
VKS_SETTING(kSettingsFile, settingSettingsFile);

// ここだけの変数は　A、B: local variables of the running procedure.
void settingLocalVariables(Call& c) {
    VKS& e = c.engine;
    if (!e.inProcedure()) {
        e.reportError(QStringLiteral("「ここだけの変数」は、手順の中でのみ有効です。\\nVakusuではグローバル変数の宣言は、必要ありません。"),
                      Icon::Error);
        return;
    }
    const QString names = e.evalList(c.statement.arg1, false);
    for (const QString& raw : splitList(names)) {
        const QString name = trimSpaces(unescapeListItem(raw));
        if (name.isEmpty() || e.locals.find(name)) continue;
        e.locals.insert(name, QString());
    }
}
VKS_SETTING(kLocalVariables, settingLocalVariables);

}  // namespace
}  // namespace vks

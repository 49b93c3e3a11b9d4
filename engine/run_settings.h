// What a run is set to: the setting items' values, the script's title and what
// risky commands may do (VKS::settings()).
#pragma once
#include <QString>
#include <cstdint>

namespace vks {

// Setting items whose effect lies in other groups; they keep their value here.
struct SettingValues {
    int musicInstrument = 1;
    int musicTempo = 120;
    QString dictionaryVariable;
    bool jpegProgressive = false;
    int jpegQuality = 75;
    QString ftpServer, ftpUser, ftpPassword;
    QString settingsFilePath;
    int mousePointer = 0;
    QString mousePointerFile;    // the pointer picture when mousePointer is 99
    // Turtle and drawing: the drawing group applies them (applyTurtleSetting).
    int32_t penColor = 0;        // 0x00BBGGRR; system colours have the top bit set
    QString turtleShape;         // empty or カメ/亀/かめ: the standard turtle; else a picture file
    QString turtlePosition;      // the last value of 位置, as written
    QString drawTargetName;      // the last value of 場所, as written
    double turtleHeading = 90;   // degrees, counter-clockwise, 90 pointing up
    double drawWidth = 1;
    int32_t backgroundColor = 0; // the last colour given to 背景
};

struct Settings : SettingValues {
    QString title = QStringLiteral("Vakusu");  // the script's title (タイトル)
    bool trustedRun = false;     // risky commands run without asking
    int riskyAllowed = 1;        // 1 allowed, 0 refused, 2 ask each time

    // Every setting item back to its first value (the title and the trust stay).
    void resetItems() { static_cast<SettingValues&>(*this) = SettingValues{}; }
};

}  // namespace vks

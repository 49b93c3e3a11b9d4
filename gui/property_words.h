// Property words of the object model, shared by the files that handle the
// common words, the words of simple controls and the words of windows.
// Internal to gui/.
#pragma once
#include <QString>
#include <optional>

#include "gui/gui_objects.h"

namespace vks::gui {

// The three forms of a value being set: as written, evaluated, as a number.
struct SetValue {
    QString raw;
    QString value;
    double number = 0;
    bool on() const { return number != 0; }
    int whole() const;
};

class PropertyWords {
public:
    PropertyWords(GuiObjects& objects, ObjId id);

    // Each answers nothing (read) or false (set) for a word it does not know.
    std::optional<QString> readCommon(const QString& word);
    bool setCommon(const QString& word, const SetValue& v);
    std::optional<QString> readControl(const QString& word);
    bool setControl(const QString& word, const SetValue& v);
    std::optional<QString> readWindow(const QString& word);
    bool setWindow(const QString& word, const SetValue& v);

    // Two whole numbers from a value (位置, 大きさ); false when it has no two
    // numbers or one does not fit 16 bits.
    bool twoNumbers(const SetValue& v, double* a, double* b);
    // Units per pixel of the coordinate unit of the object's container.
    double unitOf(ObjId container) const;

private:
    QVariant get(Prop p) const;
    bool set(Prop p, const QVariant& value);
    bool has(Prop p) const;
    // Nothing when the object has no such property.
    std::optional<QString> yesNo(Prop p) const;
    std::optional<QString> colorText(Prop p) const;
    std::optional<QString> number(Prop p) const;
    void centre(bool horizontal, bool vertical);
    QString listText() const;
    void showOwnWindow();
    static QString indexWordOr(int index);

    GuiObjects& o_;
    Backend& b_;
    VKS& e_;
    ObjId id_;
    ObjectRecord& r_;
};

QString yesNoText(bool on);
// Coordinate unit words: 標準 (pixels, 3), 印刷用 (points, 2), ミリメートル (6), センチメートル (7).
int scaleModeOf(const QString& word);
QString scaleModeWord(int mode);

// Drives (gui/drive_words.cpp): the letter a name's value gives (ドライブ「C」,
// "c:\", "Ｃ"), or a null character when it names no mapped drive.
QChar driveLetterOf(const QString& value);
// A drive word (合計サイズ, 空き容量 ... or the property name itself); nothing
// for an unknown word or a size asked of a drive that is not ready.
std::optional<QString> readDriveWord(QChar letter, const QString& word);

}  // namespace vks::gui

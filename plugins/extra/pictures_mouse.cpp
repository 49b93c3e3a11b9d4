// マウスカーソル: the mouse pointer on the screen (windows needed).
//   マウスカーソルの横, …の縦, …の位置 (read and set, "x,y"), …の表示 (1 shown, 0 hidden)
// スージー: picture formats beyond those the picture box reads, through Qt's
// image readers (TGA, TIFF, WebP, ICO ... as installed).
//   スージーのファイルは「a.tga」 loads a picture; スージーの幅, 高さ, 形式;
//   スージーの対応形式 lists the formats; スージーの「a.png」を保存 writes the picture
//   in the format of the name's extension (PNG and BMP the picture box reads).
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QStringList>

#include "plugins/extra/classes.h"
#include "plugins/extra/plugin_object.h"

namespace vakusu_extra {
namespace {

// Backslashes become slashes, so Windows-style paths from scripts also work on the other systems.
QString path(const std::string& value) {
    QString p = QString::fromStdString(value).trimmed();
    p.replace(u'\\', u'/');
    return p;
}

// Takes exactly two parts, separated by a half-width or full-width comma. Each part is read as a
// decimal number and truncated toward zero, so "10.7,3" gives 10,3; any other count of parts, or a
// part that is not a number, fails.
bool pair(const std::string& value, int* x, int* y) {
    QString v = QString::fromStdString(value);
    v.replace(u'，', u',');
    const QStringList parts = v.split(u',');
    if (parts.size() != 2) return false;
    bool a = false, b = false;
    *x = int(parts[0].trimmed().toDouble(&a));
    *y = int(parts[1].trimmed().toDouble(&b));
    return a && b;
}

class Mouse : public PluginObject {
public:
    using PluginObject::PluginObject;
    int get(const std::string& w, std::string* value) override {
        if (w != "横" && w != "縦" && w != "位置" && w != "表示") return VAKUSU_NOT_MINE;
        // QCursor needs a GUI application; a run without windows fails instead of reading the
        // pointer.
        if (!windows()) return fail("マウスの位置はウィンドウのある実行でだけ分かります。");
        const QPoint p = QCursor::pos();
        if (w == "横") *value = std::to_string(p.x());
        else if (w == "縦") *value = std::to_string(p.y());
        else if (w == "位置") *value = std::to_string(p.x()) + "," + std::to_string(p.y());
        else *value = hidden_ ? "0" : "1";
        return VAKUSU_HANDLED;
    }
    int set(const std::string& w, const std::string& value, double number) override {
        if (w != "横" && w != "縦" && w != "位置" && w != "表示") return VAKUSU_NOT_MINE;
        if (!windows()) return fail("マウスはウィンドウのある実行でだけ動かせます。");
        // Starts from the current position, so setting 横 or 縦 alone keeps the other coordinate.
        QPoint p = QCursor::pos();
        if (w == "横") p.setX(int(number));
        else if (w == "縦") p.setY(int(number));
        else if (w == "位置") {
            int x = 0, y = 0;
            if (!pair(value, &x, &y)) return fail("位置は「横,縦」で指定してください。");
            p = QPoint(x, y);
        } else {
            // Only 0 hides; any other number shows the pointer again. hidden_ makes sure the
            // override cursor is pushed once and popped once, however many times the same state is
            // set.
            const bool hide = number == 0;
            if (hide && !hidden_) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
            if (!hide && hidden_) QGuiApplication::restoreOverrideCursor();
            hidden_ = hide;
            return VAKUSU_HANDLED;
        }
        QCursor::setPos(p);
        return VAKUSU_HANDLED;
    }
    // A pointer this object hid is shown again when the object goes, so the hidden pointer does
    // not outlive it.
    ~Mouse() override {
        if (hidden_ && windows()) QGuiApplication::restoreOverrideCursor();
    }

private:
    // True only when the running application is a QGuiApplication, not a plain QCoreApplication.
    static bool windows() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }
    bool hidden_ = false;
};

class Susie : public PluginObject {
public:
    using PluginObject::PluginObject;
    int get(const std::string& w, std::string* value) override {
        if (w == "対応形式") {
            QStringList names;
            // The formats Qt's readers support at run time, joined with commas.
            for (const QByteArray& f : QImageReader::supportedImageFormats()) names.append(QString::fromLatin1(f));
            *value = names.join(u',').toStdString();
        } else if (w == "ファイル") *value = file_.toStdString();
        else if (w == "幅") *value = std::to_string(image_.width());
        else if (w == "高さ") *value = std::to_string(image_.height());
        else if (w == "形式") *value = format_.toStdString();
        else return VAKUSU_NOT_MINE;
        return VAKUSU_HANDLED;
    }
    int set(const std::string& w, const std::string& value, double) override {
        if (w != "ファイル") return VAKUSU_NOT_MINE;
        QImageReader reader(path(value));
        // Lets the reader apply the orientation stored in the file, so the picture comes out the
        // right way up.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        // On failure the previously loaded picture, file and format stay as they were.
        if (image.isNull())
            return fail("絵「" + value + "」を読めません: " + reader.errorString().toStdString());
        image_ = image;
        file_ = path(value);
        // Qt detects the format from the file itself, so it can differ from what the extension
        // suggests.
        format_ = QString::fromLatin1(QImageReader::imageFormat(path(value)));
        return VAKUSU_HANDLED;
    }
    int run(const std::string& verb, const std::string& noun) override {
        if (verb.find("保存") == std::string::npos) return VAKUSU_NOT_MINE;
        if (image_.isNull()) return fail("保存する絵がありません（先にスージーのファイルを指定してください）。");
        // The noun is evaluated as an expression, so a variable holding the name works as well as
        // a quoted name. The writer then picks the format from the name's extension.
        const QString target = path(evaluate(noun));
        QImageWriter writer(target);
        if (!writer.write(image_))
            return fail("「" + target.toStdString() + "」に保存できません: " + writer.errorString().toStdString());
        return VAKUSU_HANDLED;
    }

private:
    QImage image_;
    QString file_, format_;
};

}  // namespace

const vakusu_plugin_class* mouseClass() { return pluginClass<Mouse>("Mouse"); }
const vakusu_plugin_class* susieClass() { return pluginClass<Susie>("Susie"); }

}  // namespace vakusu_extra

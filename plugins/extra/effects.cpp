// The image effects: the pixel filters (EffectPic) and the transitions
// (EffectVisual) on the pictures of windows, picture boxes and images. The
// engine calls them for its effect commands (白黒, モザイク ..., フェードイン ...);
// a script can reach them too through a 拡張オブジェクト whose プログラム names them.
// They work on pictures the engine lends (vakusu_host.lend_picture), never
// on windows, so they draw the same with and without a screen.
//
// Every operation is a statement (run_cmd): the verb names it and the noun
// holds its arguments separated by TAB characters; an object is named as the
// script names it; a region is its texts separated by ",": x1,y1,x2,y2 (the
// corners in any order, the second one outside the region; fewer than four
// texts mean the whole picture). A number that is left empty takes the
// operation's default. With fewer arguments than listed, the missing ones are empty.
//
// EffectPic, in the order of its operations:
//   1 コントラスト     object, level (whole number, default 0), region
//                      level 0 keeps the picture, 100 doubles each colour's distance from grey, -100 makes it grey
//   2 エンボス         object, region
//   3 白黒             object, region
//   4 回転             object, angle (degrees counter-clockwise, default 0)
//   5 鮮明化           object, region
//   6 ソラリゼーション object, region
//   7 セピア           object, region
//   9 モザイク         object, block size (whole number, default and below 1: 8), region
//  10 ぼかし           object, region
//  11 合成             second object, object, destination (empty: the object), value
//                      the second object's picture laid over the object's with a share of
//                      value percent (0 to 100, default 50), into the destination
//
// EffectVisual, in the order of its operations; each plays on the object, from
// what it shows to the second object's picture. Without a second object a
// transition in goes from the object's background to its picture, one out
// from its picture to its background:
//   2 フェード         second object, object, speed, step, start
//                      step above 0 fades in, else out (the engine passes 1, 0 and
//                      -1, -20); the start level is not used. Speed 1 takes three
//                      seconds, 10 a third of a second, 100 and more a frame or two.
//   5 スライドアウト   second object, object, 0, 0 (stripes that open from their middle)
//   6 スライドイン     second object, object, 0, 0 (stripes that grow from their top)
//   7 ランダムドット   second object, object, 0, 0 (an out transition without a second object: in)
//   8 ランダムスライド second object, object, 0, 0
// A transition runs about a second (a fade as its speed says), shows a frame
// every 15 ms while the windows go on handling events, and ends at once when
// the run is stopped or the object goes.
#include <QImage>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <vector>

#include "plugins/extra/classes.h"
#include "plugins/extra/effect_pixels.h"
#include "plugins/extra/plugin_object.h"

namespace vakusu_extra {
namespace {

std::vector<QString> fieldsOf(const std::string& noun, size_t count) {
    std::vector<QString> fields;
    for (const QString& f : QString::fromStdString(noun).split(u'\t')) fields.push_back(f.trimmed());
    fields.resize(std::max(fields.size(), count));
    return fields;
}

// A number as the script wrote it (full-width digits too); false when it is none.
bool numberOf(const QString& text, double* out) {
    bool ok = false;
    const double v = text.normalized(QString::NormalizationForm_KC).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

int wholeNumber(const QString& text, int fallback) {
    double v = 0;
    if (!numberOf(text, &v)) return fallback;
    return int(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
}

// The region's texts as a rectangle inside the image.
QRect regionOf(const QImage& image, const QString& texts) {
    const QStringList t = texts.split(u',');
    if (t.size() < 4) return image.rect();
    int c[4];
    for (int i = 0; i < 4; ++i) c[i] = wholeNumber(t[i], 0);
    const int x1 = std::clamp(std::min(c[0], c[2]), 0, image.width()), x2 = std::clamp(std::max(c[0], c[2]), 0, image.width());
    const int y1 = std::clamp(std::min(c[1], c[3]), 0, image.height()), y2 = std::clamp(std::max(c[1], c[3]), 0, image.height());
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

// The effects' common ground: pictures borrowed from the engine.
class PictureUser : public PluginObject {
public:
    using PluginObject::PluginObject;

protected:
    bool hostCanLend() const {
        return VAKUSU_HOST_HAS(host_, lend_picture) && VAKUSU_HOST_HAS(host_, picture_changed) && VAKUSU_HOST_HAS(host_, wait) &&
               VAKUSU_HOST_HAS(host_, clock);
    }
    int tooOld() { return fail("このVakusuは絵をプラグインに渡せません（新しい版が必要です）。"); }

    // The object's picture, by reference (valid until the next call to the host); false when it has none.
    bool lend(const QString& object, QImage* image, quint32* background = nullptr) {
        vakusu_picture p{};
        p.size = sizeof(vakusu_picture);
        const QByteArray name = object.toUtf8();
        if (host_->lend_picture(host_->context, name.constData(), &p) != 0) return false;
        if (background) *background = 0xFF000000u | (p.background & 0xFFFFFFu);
        if (!p.pixels || p.width <= 0 || p.height <= 0 || p.bytes_per_line < 4 * p.width) {
            *image = QImage();
            return true;
        }
        *image = QImage(p.pixels, p.width, p.height, p.bytes_per_line, QImage::Format_ARGB32_Premultiplied);
        return true;
    }
    void changed(const QString& object) {
        const QByteArray name = object.toUtf8();
        host_->picture_changed(host_->context, name.constData());
    }
};

class EffectPic final : public PictureUser {
public:
    using PictureUser::PictureUser;
    int run(const std::string& verb, const std::string& noun) override {
        using namespace pixels;
        if (verb == "合成") return mixInto(fieldsOf(noun, 4));
        const std::vector<QString> f = fieldsOf(noun, 3);
        if (verb == "コントラスト")
            return filter(f[0], f[2], [&f](QImage& i, const QRect& r) { contrast(i, r, wholeNumber(f[1], 0)); });
        if (verb == "モザイク") {
            int block = wholeNumber(f[1], 8);
            if (block < 1) block = 8;
            return filter(f[0], f[2], [block](QImage& i, const QRect& r) { mosaic(i, r, block); });
        }
        if (verb == "回転") {
            if (!hostCanLend()) return tooOld();
            double degrees = 0;
            if (!f[1].isEmpty() && !numberOf(f[1], &degrees)) return fail("回転の角度が数値ではありません。");
            QImage image;
            quint32 background = 0;
            if (!lend(f[0], &image, &background)) return VAKUSU_HANDLED;
            rotate(image, degrees, background);
            changed(f[0]);
            return VAKUSU_HANDLED;
        }
        void (*plain)(QImage&, const QRect&) = verb == "エンボス"           ? emboss
                                               : verb == "白黒"             ? gray
                                               : verb == "鮮明化"           ? sharpen
                                               : verb == "ソラリゼーション" ? solarize
                                               : verb == "セピア"           ? sepia
                                               : verb == "ぼかし"           ? blur
                                                                            : nullptr;
        if (!plain) return VAKUSU_NOT_MINE;
        return filter(f[0], f[1], plain);
    }

private:
    template <typename F>
    int filter(const QString& object, const QString& region, F apply) {
        if (!hostCanLend()) return tooOld();
        QImage image;
        if (!lend(object, &image)) return VAKUSU_HANDLED;   // no such picture: nothing to change
        apply(image, regionOf(image, region));
        changed(object);
        return VAKUSU_HANDLED;
    }

    int mixInto(const std::vector<QString>& f) {
        if (!hostCanLend()) return tooOld();
        const QString& second = f[0];
        const QString& object = f[1];
        const QString& destination = f[2].isEmpty() ? f[1] : f[2];
        int percent = 50;
        if (!f[3].isEmpty()) {
            double v = 0;
            if (!numberOf(f[3], &v)) return fail("合成の値が数値ではありません。");
            percent = int(std::clamp(std::nearbyint(v), 0.0, 100.0));
        }
        QImage lent, over, mixed;
        if (!lend(second, &lent)) return VAKUSU_HANDLED;
        over = lent.copy();
        if (!lend(object, &lent)) return VAKUSU_HANDLED;
        mixed = lent.copy();
        pixels::mix(mixed, over, percent);
        quint32 background = 0;
        if (!lend(destination, &lent, &background)) return VAKUSU_HANDLED;
        if (!lent.isNull()) {
            lent.fill(background);
            const QRect common = lent.rect().intersected(mixed.rect());
            for (int y = 0; y < common.height(); ++y)
                std::copy_n(reinterpret_cast<const QRgb*>(mixed.constScanLine(y)), common.width(), reinterpret_cast<QRgb*>(lent.scanLine(y)));
        }
        changed(destination);
        return VAKUSU_HANDLED;
    }
};

class EffectVisual final : public PictureUser {
public:
    using PictureUser::PictureUser;
    int run(const std::string& verb, const std::string& noun) override {
        using pixels::Transition;
        const std::vector<QString> f = fieldsOf(noun, 4);
        if (verb == "フェード") {
            double speed = 1, step = 1;
            if (!f[2].isEmpty() && !numberOf(f[2], &speed)) return fail("フェードの速度が数値ではありません。");
            if (!f[3].isEmpty() && !numberOf(f[3], &step)) return fail("フェードの向きが数値ではありません。");
            const double duration = std::clamp(3000.0 / std::max(1.0, speed), 30.0, 3000.0);
            return play(f[0], f[1], Transition::Fade, step > 0, duration);
        }
        if (verb == "スライドアウト") return play(f[0], f[1], Transition::StripesOut, false, 1000);
        if (verb == "スライドイン") return play(f[0], f[1], Transition::StripesIn, true, 1000);
        if (verb == "ランダムドット") return play(f[0], f[1], Transition::RandomDots, true, 1000);
        if (verb == "ランダムスライド") return play(f[0], f[1], Transition::RandomSlide, true, 1000);
        return VAKUSU_NOT_MINE;
    }

private:
    int play(const QString& second, const QString& object, pixels::Transition kind, bool in, double duration) {
        if (!hostCanLend()) return tooOld();
        QImage lent;
        quint32 background = 0;
        if (!lend(object, &lent, &background)) return VAKUSU_HANDLED;
        QImage from = lent.copy(), to;
        if (!second.isEmpty()) {
            if (!lend(second, &lent)) return VAKUSU_HANDLED;
            to = lent.copy();
        } else {
            to = QImage(from.size(), QImage::Format_ARGB32_Premultiplied);
            to.fill(background);
            if (in) std::swap(from, to);
        }
        const qint64 start = host_->clock(host_->context);
        const quint32 seed = quint32(start);
        double t = 0;
        for (;;) {
            if (!lend(object, &lent)) return VAKUSU_HANDLED;   // the object went meanwhile
            if (!lent.isNull()) pixels::transitionFrame(lent, kind, from, to, t, seed);
            changed(object);
            if (t >= 1) return VAKUSU_HANDLED;
            if (host_->wait(host_->context, 15)) return VAKUSU_HANDLED;
            t = std::min(1.0, double(host_->clock(host_->context) - start) / duration);
        }
    }
};

}  // namespace

const vakusu_plugin_class* effectPicClass() { return pluginClass<EffectPic>("EffectPic"); }
const vakusu_plugin_class* effectVisualClass() { return pluginClass<EffectVisual>("EffectVisual"); }

}  // namespace vakusu_extra

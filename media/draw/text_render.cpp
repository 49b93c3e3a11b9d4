/*
 * Draws text into a premultiplied QImage from FreeType glyph bitmaps. Faces are found through
 * fontconfig and cached per family, bold and italic in one process-wide Fonts object. drawText
 * fetches the styled face and a family-less fallback and sets both to the pixel size. It then
 * walks each line, taking the fallback for any glyph the main face lacks, and blends each glyph at
 * the pen position. Underline and strike are added per line, and the pen position after the text
 * is returned.
 */
#include "media/draw/text_render.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <QHash>
#include <QList>
#include <cmath>

namespace vks::draw {
namespace {

struct FontKey {
    QString family;
    bool bold, italic;
    bool operator==(const FontKey&) const = default;
};
size_t qHash(const FontKey& k, size_t seed = 0) { return qHashMulti(seed, k.family, k.bold, k.italic); }

class Fonts {
public:
    // Faces are freed before the library that owns them.
    ~Fonts() {
        for (FT_Face f : faces_) if (f) FT_Done_Face(f);
        if (library_) FT_Done_FreeType(library_);
    }
    // The face for a family, or the nearest Japanese face fontconfig offers.
    FT_Face face(const FontKey& key) {
        // The library is initialised on first lookup; if that fails, null is returned and
        // initialisation is tried again on the next call.
        if (!library_ && FT_Init_FreeType(&library_) != 0) return nullptr;
        auto it = faces_.constFind(key);
        // Null faces are cached as well, so a family that cannot be opened is looked up only once.
        if (it != faces_.cend()) return *it;
        FT_Face face = nullptr;
        FcPattern* pattern = FcPatternCreate();
        const QByteArray family = key.family.toUtf8();
        if (!family.isEmpty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
        // The named family comes first and sans-serif after it, with Japanese as the language, so
        // a missing family still matches a face. The empty fallback key asks for sans-serif alone.
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        FcPatternAddInteger(pattern, FC_WEIGHT, key.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // The configuration and default substitutions fill in the pattern before matching, as
        // fontconfig requires.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
            FcChar8* file = nullptr;
            int index = 0;
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                // FC_INDEX selects the face inside a collection file; on failure the face stays
                // null.
                if (FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &face) != 0) face = nullptr;
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pattern);
        faces_.insert(key, face);
        return face;
    }

private:
    FT_Library library_ = nullptr;
    QHash<FontKey, FT_Face> faces_;
};

Fonts& fonts() {
    static Fonts f;
    return f;
}

void blend(QImage& image, const FT_Bitmap& bitmap, int left, int top, QRgb color) {
    const int r = qRed(color), g = qGreen(color), b = qBlue(color);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const int y = top + int(row);
        if (y < 0 || y >= image.height()) continue;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const unsigned char* src = bitmap.buffer + qsizetype(row) * bitmap.pitch;
        for (unsigned col = 0; col < bitmap.width; ++col) {
            const int x = left + int(col);
            if (x < 0 || x >= image.width()) continue;
            // Mono bitmaps pack 8 pixels a byte, most significant bit first: column 10 is bit 5 of
            // byte 1, and a set bit counts as full coverage 255. Rows are pitch bytes apart.
            int a = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? ((src[col >> 3] >> (7 - (col & 7))) & 1) * 255 : src[col];
            if (a == 0) continue;
            // Premultiplied source over premultiplied destination.
            const QRgb d = line[x];
            const int ia = 255 - a;
            // The colour is opaque, so the premultiplied source channel is c·a/255. Coverage 128
            // over a transparent pixel gives c·128/255 and alpha 128.
            line[x] = qRgba((r * a + qRed(d) * ia) / 255, (g * a + qGreen(d) * ia) / 255, (b * a + qBlue(d) * ia) / 255,
                            a + qAlpha(d) * ia / 255);
        }
    }
}

}  // namespace

QPointF drawText(QImage& image, double x, double y, const QString& text, QRgb color, const TextStyle& style) {
    FT_Face face = fonts().face({style.family, style.bold, style.italic});
    // The family-less face is the fallback both when the styled face cannot be opened and when it
    // lacks a glyph.
    FT_Face fallback = fonts().face({QString(), style.bold, style.italic});
    if (!face) face = fallback;
    if (!face) return {x, y};
    // Points are converted at 96 dpi, with at least one pixel: 12 pt becomes 16 px.
    const double pixels = std::max(1.0, style.size * 96.0 / 72.0);
    for (FT_Face f : {face, fallback}) if (f) FT_Set_Pixel_Sizes(f, 0, FT_UInt(std::lround(pixels)));
    // The metrics are 26.6 fixed point, so shifting by 6 gives whole pixels. They come from the
    // main face only, so fallback glyphs share its line spacing.
    const int ascent = int(face->size->metrics.ascender >> 6);
    const int lineHeight = int(face->size->metrics.height >> 6);
    QString all = text;
    // CR LF and a lone CR both become LF before the text is split into lines.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    const QStringList lines = all.split(u'\n');
    double penX = x, penY = y;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        penX = x;
        const QString& line = lines[i];
        // penY is the top of the line, and the baseline lies one ascent below it.
        const int baseline = int(std::lround(penY)) + ascent;
        for (qsizetype at = 0; at < line.size(); ++at) {
            char32_t code = line[at].unicode();
            // A surrogate pair is joined into one code point, and its second half is consumed.
            if (line[at].isHighSurrogate() && at + 1 < line.size()) {
                code = QChar::surrogateToUcs4(line[at], line[at + 1]);
                ++at;
            }
            FT_Face f = face;
            if (FT_Get_Char_Index(f, code) == 0 && fallback) f = fallback;
            // A glyph that fails to load is skipped, and the pen does not advance for it.
            if (FT_Load_Char(f, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) continue;
            const FT_GlyphSlot glyph = f->glyph;
            blend(image, glyph->bitmap, int(std::lround(penX)) + glyph->bitmap_left, baseline - glyph->bitmap_top, color);
            penX += double(glyph->advance.x) / 64.0;
        }
        const int endX = int(std::lround(penX));
        if (style.underline || style.strike) {
            // The underline sits one pixel below the baseline and the strike a third of the ascent
            // above it. Either is one pixel high and runs from x to the line's end, clipped to the
            // image.
            const int uy = style.underline ? baseline + 1 : baseline - ascent / 3;
            if (uy >= 0 && uy < image.height())
                for (int px = std::max(0, int(x)); px < std::min(endX, image.width()); ++px)
                    reinterpret_cast<QRgb*>(image.scanLine(uy))[px] = color | 0xFF000000u;
        }
        if (i + 1 < lines.size()) penY += lineHeight;
    }
    // A single line leaves the pen after the text on the same line. Otherwise the pen goes to the
    // start of the line below the last one: three lines of height 20 from y 0 give (x, 60). Empty
    // text splits into one empty line and returns (x, y).
    if (lines.size() == 1) return {penX, y};
    return {x, penY + lineHeight};
}

}  // namespace vks::draw

// Picture files and drawing surfaces: a picture given to an object goes onto
// its surface; 保存 writes the surface.
#include <QFile>
#include <QFileInfo>

#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/picture_ref.h"
#include "gui/program_icons.h"
#include "media/drawing.h"
#include "platform/atomic_file.h"

namespace vks::draw {
namespace {

// A picture file that exists but could not be read. A file named .png that is
// not a PNG is passed over without a word, as it always was.
void reportUnreadPicture(VKS& e, const QString& path, const QString& reason) {
    if (path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive)) {
        QFile file(path);
        static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
        if (!file.open(QIODevice::ReadOnly) || file.read(8) != signature) return;
        e.reportError(502, Icon::Error, reason);
        return;
    }
    e.reportError(999, Icon::Warning, reason);
}

}  // namespace

void pictureAssigned(VKS& e, gui::ObjId id, const QString& reference) {
    Drawing* d = Drawing::of(e);
    const gui::ObjectRecord* r = d ? d->g.record(id) : nullptr;
    if (!r || (r->kind != gui::Kind::Window && r->kind != gui::Kind::Picture && r->kind != gui::Kind::Image)) return;
    if (reference.isEmpty()) {
        if (Surface* s = d->existing(id)) {
            s->clear();
            d->changed(id);
        }
        return;
    }
    const gui::PictureRef ref = gui::parsePictureRef(reference);
    if (ref.path == u"0") {
        e.reportError(204, Icon::Warning);
        return;
    }
    if (!ref.path.isEmpty() && !QFileInfo::exists(ref.path)) {
        e.reportError(201, Icon::Error, ref.path);
        return;
    }
    Surface* s = d->surface(id);
    if (!s) return;
    std::unique_ptr<Surface> picture = d->scratch();
    if (!picture) return;
    if (gui::isProgramFile(ref.path)) {
        QByteArray ico;
        const int size = ref.iconSize == 16 ? 16 : 32;
        if (gui::programIcon(ref.path, std::max(ref.number, 0), size, &ico) != gui::IconResult::Found ||
            !picture->loadData(ico, size, nullptr))
            return;
    } else if (QString reason; !picture->load(ref.path, ref.path.toLower().endsWith(QStringLiteral(".ico")) ? ref.iconSize : 0, &reason)) {
        reportUnreadPicture(e, ref.path, reason);
        return;
    }
    // The picture replaces what was drawn; the surface keeps at least the object's size.
    s->resize(QSize(0, 0));
    s->resize(picture->size().expandedTo(d->innerSize(id)));
    s->paint(*picture, 0, 0, -1, -1);
    d->changed(id);
}

bool saveDrawing(VKS& e, gui::ObjId id, const QString& nativePath) {
    Drawing* d = Drawing::of(e);
    if (!d || !d->g.record(id)) return false;
    // Drawing still waiting to be shown is in the file.
    d->g.backend().processEvents();
    Surface* s = d->surface(id);
    if (!s) return false;
    const QString lower = nativePath.toLower();
    const char* format = "bmp";
    int quality = -1;
    if (lower.endsWith(QStringLiteral(".png"))) {
        format = "png";
    } else if (lower.endsWith(QStringLiteral(".jpg")) || lower.endsWith(QStringLiteral(".jpeg"))) {
        format = "jpeg";
        if (e.settings().jpegQuality == 0) e.settings().jpegQuality = 50;
        if (e.settings().jpegQuality < 0 || e.settings().jpegQuality > 255) return false;
        quality = std::min(e.settings().jpegQuality, 100);
    }
    // What is saved is the object's inner area, even where the surface reaches beyond it.
    std::unique_ptr<Surface> area = d->scratch();
    const QSize inner = d->innerSize(id);
    const Surface* what = s;
    if (area && inner.isValid() && !inner.isEmpty() && inner != s->size()) {
        area->resize(inner);
        area->paint(*s, 0, 0, -1, -1);
        what = area.get();
    }
    const QByteArray bytes = what->encode(format, d->background(id), quality, e.settings().jpegProgressive);
    return !bytes.isEmpty() && writeFileAtomically(nativePath, bytes);
}

}  // namespace vks::draw

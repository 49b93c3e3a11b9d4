#include "gui/qt/qt_widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QUrl>

#include "gui/qt/key_map.h"
#include "gui/qt/qt_backend.h"

namespace vks::gui {

VksWindow::VksWindow(ObjId id) {
    setProperty("vksId", id);
    auto* area = new DrawArea(this);
    area->setProperty("vksId", id);
    area->setAutoFillBackground(true);
    area->setMouseTracking(true);
    area->setFocusPolicy(Qt::ClickFocus);
    setCentralWidget(area);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

bool VksWindow::event(QEvent* event) {
    const bool done = QMainWindow::event(event);
    const QEvent::Type t = event->type();
    if (t == QEvent::Show || t == QEvent::Move || t == QEvent::Resize) fitPendingOuter();
    // The frame's size arrives from the window manager without an event of its
    // own: look for it now and then for two seconds after the window shows.
    if (t == QEvent::Show && !pendingOuter_.isNull()) {
        watchForFrame();
    } else if (t == QEvent::Timer && static_cast<QTimerEvent*>(event)->timerId() == frameTimer_.timerId()) {
        fitPendingOuter();
        if (pendingOuter_.isNull() || --frameChecks_ <= 0) frameTimer_.stop();
    }
    return done;
}

void VksWindow::setPendingOuter(const QRect& outer) {
    pendingOuter_ = outer;
    if (isVisible()) watchForFrame();
}

void VksWindow::watchForFrame() {
    frameChecks_ = 40;
    frameTimer_.start(50, this);
}

// A window's size and place are those of its frame, as on every desktop where
// scripts are written. Before the first show the frame is unknown, so the
// toolkit takes the asked size for the inner area and the window comes out
// larger than asked; once the window manager has framed it, the inner area is
// made smaller by the frame and the frame is put where the script asked.
// Without a window manager there is no frame and nothing changes.
void VksWindow::fitPendingOuter() {
    if (pendingOuter_.isNull() || !isVisible() || isMaximized() || isFullScreen() || isMinimized()) return;
    const QSize frame = frameGeometry().size() - size();
    if (frame.width() <= 0 && frame.height() <= 0) return;
    const QRect outer = pendingOuter_;
    pendingOuter_ = QRect();
    const bool fixed = minimumSize() == maximumSize();
    const QSize inner(std::max(1, outer.width() - frame.width()), std::max(1, outer.height() - frame.height()));
    if (fixed) setFixedSize(inner);
    else resize(inner);
    move(outer.topLeft());
}

void VksWindow::closeEvent(QCloseEvent* event) {
    if (onClose && !onClose()) event->ignore();
    else event->accept();
}

void VksWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (onResize) onResize();
}

void PictureBox::setPicture(const QPixmap& p, bool autoSize) {
    picture = p;
    if (autoSize && !p.isNull()) resize(p.size() + QSize(2 * frameWidth(), 2 * frameWidth()));
    update();
}

void DrawArea::paintEvent(QPaintEvent*) {
    if (!surface) return;
    QPainter p(this);
    p.drawImage(0, 0, *surface);
}

void PictureBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter p(this);
    if (!picture.isNull()) p.drawPixmap(contentsRect().topLeft(), picture);
    if (surface) p.drawImage(contentsRect().topLeft(), *surface);
}

void ImageBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!picture.isNull()) {
        if (stretch) p.drawPixmap(rect(), picture);
        else p.drawPixmap(0, 0, picture);
    }
    if (surface) p.drawImage(0, 0, *surface);
}

ShapeWidget::ShapeWidget(QWidget* parent, bool isLine) : QWidget(parent), line(isLine) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    static const Qt::PenStyle styles[] = {Qt::NoPen,      Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                          Qt::DashDotLine, Qt::DashDotDotLine, Qt::SolidLine};
    QPen pen(borderColor, borderWidth, styles[std::clamp(borderStyle, 0, 6)]);
    p.setPen(pen);
    if (line) {
        if (width() >= height()) p.drawLine(0, height() / 2, width() - 1, height() / 2);
        else p.drawLine(width() / 2, 0, width() / 2, height() - 1);
        return;
    }
    p.setBrush(fill.isValid() ? QBrush(fill) : Qt::NoBrush);
    const int inset = (borderWidth + 1) / 2;
    QRectF r = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (shape == 1 || shape == 3 || shape == 5) {
        // Square forms: the largest square centred in the area.
        const double side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    if (shape == 2 || shape == 3) p.drawEllipse(r);
    else if (shape == 4 || shape == 5) p.drawRoundedRect(r, r.width() / 6, r.height() / 6);
    else p.drawRect(r);
}

void TurtleBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (surface) {
        // The turtle's picture: turned with the heading, or one the script gave it.
        p.drawImage(rect(), *surface);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const double w = r.width(), h = r.height();
    const QColor shell(40, 90, 200), skin(90, 150, 230);
    p.setPen(Qt::NoPen);
    p.setBrush(skin);
    p.drawEllipse(QRectF(w * 0.40, h * 0.02, w * 0.20, h * 0.24));                 // head
    for (double y : {0.28, 0.66}) {
        p.drawEllipse(QRectF(w * 0.14, h * y, w * 0.18, h * 0.14));                 // legs
        p.drawEllipse(QRectF(w * 0.68, h * y, w * 0.18, h * 0.14));
    }
    p.drawEllipse(QRectF(w * 0.46, h * 0.84, w * 0.08, h * 0.14));                 // tail
    p.setBrush(shell);
    p.drawEllipse(QRectF(w * 0.24, h * 0.22, w * 0.52, h * 0.62));                 // shell
}

// ---------------------------------------------------------------- relay filter

namespace {

// Paths of the dropped data when it is a list of local files only.
QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        files.append(url.toLocalFile());
    }
    return files;
}

int buttonBits(Qt::MouseButtons b) {
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

// Widgets that do nothing with the mouse themselves: their presses end with
// them, so they do not reach the window behind.
bool keepsMouse(Kind k) {
    return k == Kind::Label || k == Kind::Frame || k == Kind::Picture || k == Kind::Image || k == Kind::Turtle ||
           k == Kind::Window;
}

bool clicksOnRelease(Kind k) {
    return k == Kind::Label || k == Kind::Frame || k == Kind::Picture || k == Kind::Image || k == Kind::Text ||
           k == Kind::MultiText || k == Kind::Turtle || k == Kind::Window || k == Kind::ListView ||
           k == Kind::TreeView || k == Kind::Grid || k == Kind::Slider;
}

}  // namespace

bool RelayFilter::eventFilter(QObject* watched, QEvent* event) {
    const ObjId id = backend_.objectOf(watched);
    if (!id) return false;
    const Kind kind = backend_.kindOf(id);
    QWidget* own = backend_.kindOf(id) == Kind::Window ? backend_.containerWidget(id) : backend_.widget(id);
    auto* source = qobject_cast<QWidget*>(watched);
    // Window events come from its inner area only (the frame and menus are not the window's area).
    if (kind == Kind::Window && watched != own && event->type() != QEvent::WindowActivate &&
        event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    UiEvent ev;
    ev.target = id;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        QPointF at = me->position();
        // A press on a part of the control (a list's viewport) counts in the control's coordinates.
        if (source && own && source != own && own->isAncestorOf(source)) at = source->mapTo(own, at);
        ev.x = at.x();
        ev.y = at.y();
        if (event->type() == QEvent::MouseMove) {
            ev.type = EvType::MouseMove;
            ev.button = buttonBits(me->buttons());
            backend_.send(ev);
            return false;
        }
        const bool keep = keepsMouse(kind);
        ev.button = buttonBits(me->button());
        if (event->type() == QEvent::MouseButtonPress) {
            pressedOn_ = id;
            ev.type = EvType::MouseDown;
            backend_.send(ev);
        } else if (event->type() == QEvent::MouseButtonRelease) {
            ev.type = EvType::MouseUp;
            const bool inside = own && own->rect().contains(at.toPoint());
            const bool click = pressedOn_ == id && inside && ev.button == 1 && clicksOnRelease(kind);
            pressedOn_ = 0;
            backend_.send(ev);
            if (click) {
                ev.type = EvType::Click;
                backend_.send(ev);
            }
        } else {
            ev.type = EvType::DblClick;
            backend_.send(ev);
        }
        return keep;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (event->type() == QEvent::KeyRelease && ke->isAutoRepeat()) return false;
        // A key counts once, where it was typed: at the focus widget (the
        // window itself when nothing in it has the focus).
        QWidget* focus = QApplication::focusWidget();
        if (focus ? watched != focus : watched != backend_.widget(id)) return false;
        ev.key = virtualKeyOf(ke->key(), ke->modifiers());
        ev.shift = modifierBits(ke->modifiers());
        if (ev.key == 0 && ke->text().isEmpty()) return false;
        if (ev.key == 0) ev.key = 229;
        ev.type = event->type() == QEvent::KeyPress ? EvType::KeyDown : EvType::KeyUp;
        backend_.send(ev);
        const QString text = ke->text();
        // Printable characters, Enter, BackSpace and Esc are typed into the object.
        const bool typed = !text.isEmpty() && (text[0] >= u' ' || text[0] == u'\r' || text[0] == u'\b' ||
                                               text[0] == QChar(27));
        if (ev.type == EvType::KeyDown && typed && (ev.shift & 6) == 0) {
            ev.type = EvType::KeyPress;
            ev.text = text;
            backend_.send(ev);
            // A single-line box takes no Enter.
            if (kind == Kind::Text && text == u"\r") return true;
        }
        return false;
    }
    case QEvent::InputMethod: {
        const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
        for (QChar c : committed) {
            ev.key = 229;
            ev.type = EvType::KeyDown;
            backend_.send(ev);
            ev.type = EvType::KeyPress;
            ev.text = QString(c);
            backend_.send(ev);
            ev.text.clear();
            ev.type = EvType::KeyUp;
            backend_.send(ev);
        }
        return false;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (watched != backend_.widget(id)) return false;
        ev.type = event->type() == QEvent::FocusIn ? EvType::GotFocus : EvType::LostFocus;
        backend_.send(ev);
        return false;
    case QEvent::Resize:
        if (kind != Kind::Picture || watched != own) return false;
        ev.type = EvType::Resize;
        backend_.send(ev);
        return false;
    case QEvent::WindowActivate:
        if (kind != Kind::Window || watched != backend_.widget(id)) return false;
        ev.type = EvType::Activate;
        backend_.send(ev);
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* de = static_cast<QDragMoveEvent*>(event);
        if (localFiles(de->mimeData()).isEmpty()) {
            de->ignore();
        } else {
            de->setDropAction(Qt::CopyAction);
            de->accept();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* de = static_cast<QDropEvent*>(event);
        ev.files = localFiles(de->mimeData());
        if (ev.files.isEmpty()) return true;
        de->setDropAction(Qt::CopyAction);
        de->accept();
        ev.type = EvType::Drop;
        backend_.post(ev);   // the script runs after the drop has finished
        return true;
    }
    default:
        return false;
    }
}

}  // namespace vks::gui

#include "gui/qt/qt_frontend.h"
#include "gui/qt/qt_video_view.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleFactory>

#include "engine/vks.h"
#include "gui/gui_objects.h"
#include "gui/qt/qt_backend.h"

namespace vks::gui {

std::function<int(const QString&, int)> QtFrontEnd::boxResponder;
std::function<bool(const QString&, QString*)> QtFrontEnd::inputResponder;

namespace {

QString boxText(const QString& text) {
    QString t = text;
    return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

int showBox(const QString& text, const QString& title, int style) {
    if (QtFrontEnd::boxResponder) return QtFrontEnd::boxResponder(text, style);
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(boxText(text));
    switch (style & 0x70) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Choice {
        const char16_t* label;
        QMessageBox::ButtonRole role;
        int answer;
    };
    QList<Choice> choices;
    switch (style & 15) {
    case 1: choices = {{u"OK", QMessageBox::AcceptRole, ButtonOk}, {u"キャンセル", QMessageBox::RejectRole, ButtonCancel}}; break;
    case 2: choices = {{u"中止", QMessageBox::RejectRole, ButtonAbort}, {u"再試行", QMessageBox::AcceptRole, ButtonRetry},
                       {u"無視", QMessageBox::AcceptRole, ButtonIgnore}}; break;
    case 3: choices = {{u"はい", QMessageBox::YesRole, ButtonYes}, {u"いいえ", QMessageBox::NoRole, ButtonNo},
                       {u"キャンセル", QMessageBox::RejectRole, ButtonCancel}}; break;
    case 4: choices = {{u"はい", QMessageBox::YesRole, ButtonYes}, {u"いいえ", QMessageBox::NoRole, ButtonNo}}; break;
    case 5: choices = {{u"再試行", QMessageBox::AcceptRole, ButtonRetry}, {u"キャンセル", QMessageBox::RejectRole, ButtonCancel}}; break;
    default: choices = {{u"OK", QMessageBox::AcceptRole, ButtonOk}}; break;
    }
    QList<QPair<QAbstractButton*, int>> buttons;
    for (const Choice& c : choices) buttons.append({box.addButton(QString::fromUtf16(c.label), c.role), c.answer});
    box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
    box.exec();
    for (const auto& [button, answer] : buttons) {
        if (box.clickedButton() == button) return answer;
    }
    // Closed with Esc or the close box: Cancel where there is one, else the first button.
    for (const Choice& c : choices) {
        if (c.answer == ButtonCancel) return ButtonCancel;
    }
    return (style & 15) == 4 ? ButtonNo : choices.front().answer;
}

}  // namespace

int QtFrontEnd::messageBox(const QString& text, const QString& title, int style) { return showBox(text, title, style); }

int QtFrontEnd::errorBox(const QString& text, const QString& title, int style) { return showBox(text, title, style); }

bool QtFrontEnd::inputBox(const QString& prompt, const QString& title, const QString& initial, QString* answer) {
    if (inputResponder) return inputResponder(prompt, answer);
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, title, boxText(prompt), QLineEdit::Normal, initial, &ok);
    if (ok) *answer = text;
    return ok;
}

void QtFrontEnd::processEvents() { QApplication::processEvents(); }

// The script's title heads its message and input boxes (the engine passes it
// with each box). It is not made the application's display name: on X11 the
// toolkit appends that to every window's title, so a window titled by the
// script would not carry the title the script gave it.
void QtFrontEnd::setApplicationTitle(const QString&) {}

std::unique_ptr<QCoreApplication> createGuiApplication(int& argc, char** argv) {
    // The web engine (opened with a script's first browser) shares OpenGL
    // contexts with the windows; this must be said before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto app = std::make_unique<QApplication>(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setQuitOnLastWindowClosed(false);
    // A font that holds Japanese, so text looks the same everywhere.
    for (const QString& family : {QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP")}) {
        if (QFontDatabase::hasFamily(family)) {
            QApplication::setFont(QFont(family, 9));
            break;
        }
    }
    return app;
}

void installQtObjects(VKS& engine) {
    installObjects(engine, std::make_unique<QtBackend>());
    installVideoViews();
}

QString askScriptFile() {
    return QFileDialog::getOpenFileName(nullptr, QStringLiteral("Vakusuプログラムを指定して実行"), QString(),
                                        QStringLiteral("Vakusuファイル (*.vks)"));
}

}  // namespace vks::gui

// The process entry: options, the choice of front end, the run, the exit status.
#include <QCoreApplication>
#include <QFileInfo>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>

#include "engine/access_value.h"
#include "engine/console_frontend.h"
#include "engine/dap/dap_server.h"
#include "engine/packaged_program.h"
#include "engine/settings_store.h"
#include "engine/vks.h"
#include "gui/model/headless.h"
#include "engine/gui_module.h"
#include "gui/print_client.h"
#include "media/sound/sound_group.h"

namespace {

void raiseStackLimit() {
    // Scripts may recurse deeply; the engine stops them with a clear message
    // before this limit is reached.
    rlimit lim{};
    if (getrlimit(RLIMIT_STACK, &lim) != 0) return;
    const rlim_t want = rlim_t(64) << 20;
    if (lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < want) {
        lim.rlim_cur = (lim.rlim_max == RLIM_INFINITY || lim.rlim_max >= want) ? want : lim.rlim_max;
        setrlimit(RLIMIT_STACK, &lim);
    }
}

void printErr(const QString& text) {
    const QByteArray b = text.toUtf8() + '\n';
    std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
}

const char* kUsage =
    "使い方: vakusu [オプション] スクリプト.vks [引数...]\n"
    "  --console         端末で実行する（画面がないときは自動）\n"
    "  --gui             ウィンドウで実行する\n"
    "  --stop-on-error   エラーが報告されたら実行を止める\n"
    "  --safe            セキュリティ設定に従う（危険な命令を設定どおりに制限する）\n"
    "  --events=FILE     （テスト用）端末で実行するとき、FILE に書いた利用者の操作を再生する\n"
    "  --security=MODE   セキュリティ設定を保存する（on / off / ask）\n"
    "  --dap             デバッガ（Debug Adapter Protocol）として標準入出力で編集ソフトとやり取りする\n"
    "  --package スクリプト.vks [ファイル...] -o プログラム\n"
    "                    スクリプトと添付ファイルを付けた実行ファイルを作る\n"
    "  --help            この説明を表示する\n";

QString quoteArg(const QString& a) {
    return a.contains(u' ') || a.contains(u'　') ? u'"' + a + u'"' : a;
}

// The window front end unless --console is given, or no display is there
// (none of DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM set); --gui insists.
bool wantsWindows(int argc, char** argv) {
    bool console = false, gui = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) != 0) break;
        if (a == "--console") console = true;
        else if (a == "--gui") gui = true;
    }
    if (console) return false;
    if (gui) return true;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
           qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

// --package SCRIPT [FILE...] -o PROGRAM
int writePackageFrom(const QStringList& args) {
    QString output;
    QStringList inputs;
    for (int k = 0; k < args.size(); ++k) {
        if (args[k] == u"-o" && k + 1 < args.size()) output = args[++k];
        else inputs.append(args[k]);
    }
    if (inputs.isEmpty() || output.isEmpty()) {
        printErr(QStringLiteral("vakusu: 使い方: vakusu --package スクリプト.vks [ファイル...] -o プログラム"));
        return 2;
    }
    QString error;
    if (!vks::writePackage(inputs.first(), inputs.mid(1), output, &error)) {
        printErr(QStringLiteral("vakusu: ") + error);
        return 2;
    }
    return 0;
}

// The window front end for a run that wants windows; null for a run in the
// terminal (said on stderr when windows were wanted but cannot be opened).
const vks::gui::QtModule* openWindowModule(bool wanted) {
    if (!wanted) return nullptr;
    QString moduleError;
    const vks::gui::QtModule* module = vks::guiModule(&moduleError);
    if (!module) std::fprintf(stderr, "vakusu: ウィンドウを使えません（%s）。端末で実行します。\n", qUtf8Printable(moduleError));
    return module;
}

// Gives the engine its sound, its front end and objects: windows, or the console
// with the headless objects (playing an events file); false when that file cannot be read.
bool setUpFrontEnd(vks::VKS& engine, const vks::gui::QtModule* windowModule, bool stopOnError,
                   const QString& eventsFile, std::unique_ptr<vks::FrontEnd>* frontEnd, QString* error) {
    engine.media = &vks::sound::soundGroup();
    if (windowModule) {
        *frontEnd = windowModule->createFrontEnd();
        windowModule->installQtObjects(engine);
    } else {
        *frontEnd = std::make_unique<vks::gui::HeadlessFrontEnd>(stopOnError, engine);
        if (!vks::gui::installHeadless(engine, eventsFile, error)) return false;
    }
    engine.ui = frontEnd->get();
    return true;
}

QString commandLineOf(const QStringList& args) {
    QStringList quoted;
    for (const QString& a : args) quoted.append(quoteArg(a));
    return quoted.join(u' ');
}

// --dap: the script, its arguments and its front end come from the editor's launch request.
int serveDebugAdapter(int argc, char** argv) {
    // Lives to the end of the process: its threads may outlast main's objects.
    auto* server = new vks::dap::Server;
    vks::dap::LaunchArgs launch;
    if (!server->waitForLaunch(&launch)) return 0;
    const vks::gui::QtModule* windowModule = openWindowModule(vks::dap::wantsWindows(launch));
    std::unique_ptr<QCoreApplication> app =
        windowModule ? windowModule->createGuiApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    vks::VKS engine;
    std::unique_ptr<vks::FrontEnd> frontEnd;
    QString error;
    setUpFrontEnd(engine, windowModule, false, QString(), &frontEnd, &error);
    engine.commandLineText = commandLineOf(launch.args);
    return server->run(engine, launch);
}

}  // namespace

int main(int argc, char** argv) {
    raiseStackLimit();
    // The print helper of a run without windows (gui/print_client.h).
    if (qEnvironmentVariableIsSet(vks::gui::print::kHelperVariable)) {
        QString moduleError;
        const vks::gui::QtModule* module = vks::guiModule(&moduleError);
        if (!module) return 1;
        const std::unique_ptr<QCoreApplication> app = module->createGuiApplication(argc, argv);
        return module->runPrintHelper();
    }
    vks::gui::PrintClient::helperBuiltIn = true;
    if (argc > 1 && std::string(argv[1]) == "--dap") return serveDebugAdapter(argc, argv);
    // A packaged program: the whole command line belongs to its script. The
    // unpacking folder and its guard are made before any thread starts.
    const QString packagedFile = vks::packagedExecutable();
    std::unique_ptr<vks::PackagedRun> packaged;
    if (!packagedFile.isEmpty()) packaged = std::make_unique<vks::PackagedRun>(packagedFile);
    // The window libraries are loaded only for a run with windows.
    const vks::gui::QtModule* windowModule = openWindowModule(wantsWindows(argc, argv));
    const bool windows = windowModule != nullptr;
    std::unique_ptr<QCoreApplication> app =
        windows ? windowModule->createGuiApplication(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = app->arguments().mid(1);

    bool console = false, gui = false, stopOnError = false, safe = false;
    QString script, eventsFile;
    QStringList scriptArgs;
    int i = 0;
    for (; i < args.size() && !packaged; ++i) {
        const QString& a = args[i];
        if (!a.startsWith(QStringLiteral("--"))) break;
        if (a == u"--console") console = true;
        else if (a == u"--gui") gui = true;
        else if (a == u"--stop-on-error") stopOnError = true;
        else if (a == u"--safe") safe = true;
        else if (a == u"--package") return writePackageFrom(args.mid(i + 1));
        else if (a.startsWith(QStringLiteral("--events="))) eventsFile = a.mid(9);
        else if (a == u"--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a.startsWith(QStringLiteral("--security="))) {
            const QString mode = a.mid(11).toLower();
            const QString value = mode == u"off" ? QStringLiteral("False")
                                : mode == u"ask" ? QStringLiteral("Ask")
                                : mode == u"on"  ? QStringLiteral("True") : QString();
            if (value.isEmpty()) {
                printErr(QStringLiteral("vakusu: --security には on、off、ask のどれかを指定してください"));
                return 2;
            }
            vks::SettingsStore::create();
            vks::SettingsStore::set(QStringLiteral("VKScript\\Sec"), value);
            if (i + 1 == args.size()) return 0;
        } else {
            printErr(QStringLiteral("vakusu: 知らないオプションです: ") + a);
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (packaged) {
        scriptArgs = args;
    } else if (i < args.size()) {
        // "/run PATH" as the original command line form.
        if (args[i].toLower() == u"/run" && i + 1 < args.size()) ++i;
        script = args[i++];
        scriptArgs = args.mid(i);
    }
    (void)gui;
    (void)console;

    vks::VKS engine;
    std::unique_ptr<vks::FrontEnd> frontEnd;
    QString eventsError;
    if (!setUpFrontEnd(engine, windows ? windowModule : nullptr, stopOnError, eventsFile, &frontEnd, &eventsError)) {
        printErr(QStringLiteral("vakusu: 操作のファイル「%1」を読み込めません: %2").arg(eventsFile, eventsError));
        return 2;
    }
    engine.control().mode = packaged ? 3 : 2;
    engine.commandLineText = commandLineOf(scriptArgs);

    if (packaged) {
        const QString title = engine.settings().title;
        frontEnd->setApplicationTitle(QStringLiteral("ファイルを展開中 - ") + title);
        QString program, error, warnings;
        const bool unpacked = packaged->unpack(&program, &error, &warnings);
        frontEnd->setApplicationTitle(title);
        if (!warnings.isEmpty()) frontEnd->errorBox(warnings, title, 48);
        if (!unpacked) {
            frontEnd->errorBox(error, title, 16);
            return 2;
        }
        engine.run(program, vks::todayAccessValue(), packagedFile, 0);
        if (engine.objects) engine.objects->leaveItemsToExit();
        return engine.getStatus() == 3 ? 1 : 0;
    }

    if (script.isEmpty() && windows) {
        script = windowModule->askScriptFile();
        if (script.isEmpty()) return 0;
    }
    if (script.isEmpty()) {
        QString answer;
        if (!frontEnd->inputBox(QStringLiteral("Vakusuプログラムファイル名を入力してください。"),
                               engine.settings().title, QString(), &answer) ||
            answer.trimmed().isEmpty()) {
            return 0;
        }
        script = answer.trimmed();
        if (script.size() >= 2 && script.startsWith(u'"') && script.endsWith(u'"')) script = script.mid(1, script.size() - 2);
    }

    const QString path = QFileInfo(script).isRelative() && !script.contains(u':')
                             ? QFileInfo(script).absoluteFilePath()
                             : script;
    QString error;
    const quint32 access = safe ? 0 : vks::todayAccessValue();
    if (!engine.runFile(path, access, 0, &error)) {
        printErr(QStringLiteral("vakusu: スクリプト「%1」を読み込めません: %2").arg(script, error));
        return 2;
    }
    if (engine.objects) engine.objects->leaveItemsToExit();
    return engine.getStatus() == 3 ? 1 : 0;
}

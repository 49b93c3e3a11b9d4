/*
 * Starts a second copy of the running program as a print helper on demand and trades
 * length-prefixed QDataStream records with it over its standard input and output. write frames one
 * request and counts it in owed_, and readAnswer takes one framed answer off the output and
 * uncounts it. Before a new request, collectOwed drains the answers still owed from post, so each
 * answer is matched to its request in order. ask pairs a write with a read, post leaves its answer
 * owed, and finish drains what is owed, closes the input and waits for the helper to exit. Any
 * failed read kills the helper and forgets the debt, so the next request starts a fresh helper.
 */
#include "gui/print_client.h"

#include <QCoreApplication>
#include <QProcessEnvironment>


namespace vks::gui {

namespace {
// A system printer may take its time to take a job; a helper silent for
// longer than this is taken for gone.
constexpr int kAnswerMillis = 120000;
const QString kHelperGone = QStringLiteral("印刷のプロセスが応答しません。");
}  // namespace

PrintClient::~PrintClient() { finish(); }

bool PrintClient::start(QString* why) {
    // A running helper is reused; otherwise a new one is started and owed_ restarts at zero, since
    // answers owed by an exited helper can never arrive.
    if (helper_ && helper_->state() == QProcess::Running) return true;
    if (!helperBuiltIn) {
        *why = QStringLiteral("画面のない実行では印刷できません。");
        return false;
    }
    helper_ = std::make_unique<QProcess>();
    owed_ = 0;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(print::kHelperVariable), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    helper_->setProcessEnvironment(env);
    // What the toolkit says on its own is no concern of the script.
    helper_->setStandardErrorFile(QProcess::nullDevice());
    helper_->start(QCoreApplication::applicationFilePath(), {});
    if (!helper_->waitForStarted(30000)) {
        *why = QStringLiteral("印刷のプロセスを始められません（%1）。").arg(helper_->errorString());
        helper_.reset();
        return false;
    }
    return true;
}

bool PrintClient::write(print::Op op, const PrinterSetup& setup, const std::function<void(QDataStream&)>& body,
                        QString* why) {
    if (!start(why)) return false;
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s << qint32(op) << setup;
    if (body) body(s);
    if (quint32(bytes.size()) > print::kMaxRecord) {
        *why = QStringLiteral("印刷するものが大きすぎます。");
        return false;
    }
    const QByteArray record = print::frame(bytes);
    if (helper_->write(record) != record.size()) {
        *why = kHelperGone;
        return false;
    }
    ++owed_;
    return true;
}

bool PrintClient::readAnswer(print::Answer& a, QString* why) {
    auto wait = [this](qint64 n) {
        while (helper_->bytesAvailable() < n) {
            // Gives up only when the helper has stopped, or stayed silent for kAnswerMillis, with
            // fewer than n bytes buffered; bytes an exited helper already wrote are still read.
            if (helper_->state() != QProcess::Running && helper_->bytesAvailable() < n) return false;
            if (!helper_->waitForReadyRead(kAnswerMillis) && helper_->bytesAvailable() < n) return false;
        }
        return true;
    };
    if (!wait(4)) {
        *why = kHelperGone;
        return false;
    }
    QDataStream head(helper_->read(4));
    quint32 size = 0;
    head >> size;
    if (size > print::kMaxRecord || !wait(size)) {
        *why = kHelperGone;
        return false;
    }
    QDataStream s(helper_->read(size));
    s >> a;
    --owed_;
    return true;
}

QString PrintClient::collectOwed() {
    QString failure;
    while (owed_ > 0 && helper_) {
        print::Answer a;
        QString why;
        if (!readAnswer(a, &why)) {
            helper_->kill();
            helper_->waitForFinished(5000);
            helper_.reset();
            owed_ = 0;
            return why;
        }
        // Only the first failure among the owed answers is kept.
        if (failure.isEmpty()) failure = a.failure;
    }
    return failure;
}

print::Answer PrintClient::ask(print::Op op, const PrinterSetup& setup, const std::function<void(QDataStream&)>& body) {
    print::Answer a;
    const QString earlier = collectOwed();
    if (!write(op, setup, body, &a.failure)) return a;
    if (!readAnswer(a, &a.failure)) {
        helper_->kill();
        helper_->waitForFinished(5000);
        helper_.reset();
        owed_ = 0;
    }
    if (!earlier.isEmpty()) a.failure = earlier;
    return a;
}

void PrintClient::post(print::Op op, const PrinterSetup& setup) {
    QString why;
    write(op, setup, {}, &why);
}

QString PrintClient::finish() {
    if (!helper_) return QString();
    const QString failure = collectOwed();
    if (helper_) {
        helper_->closeWriteChannel();
        // Closing its input ends the stream of requests; a helper still running after
        // kAnswerMillis is killed.
        if (!helper_->waitForFinished(kAnswerMillis)) helper_->kill();
        helper_->waitForFinished(5000);
        helper_.reset();
    }
    return failure;
}

}  // namespace vks::gui

#include "media/sound/audio_out.h"

#include <QDir>
#include <atomic>
#include <cstdio>

namespace vks::sound {
namespace {

struct Choice {
    OutMode mode = OutMode::Device;
    QString folder;
};

const Choice& choice() {
    static const Choice c = [] {
        Choice r;
        const QString v = qEnvironmentVariable("VAKUSU_AUDIO_OUT");
        if (v == u"null") {
            r.mode = OutMode::Null;
        } else if (v.startsWith(u"wav:")) {
            r.mode = OutMode::Wav;
            r.folder = v.mid(4);
            QDir().mkpath(r.folder);
        }
        return r;
    }();
    return c;
}

}  // namespace

OutMode outMode() { return choice().mode; }

QString nextWavFile(const char* kind) {
    static std::atomic<int> counter{0};
    const int n = ++counter;
    return QDir(choice().folder).filePath(QStringLiteral("%1-%2.wav").arg(n, 3, 10, QChar(u'0')).arg(QLatin1String(kind)));
}

void noteNoDevice() {
    static std::atomic<bool> said{false};
    if (said.exchange(true)) return;
    std::fputs("音を出す装置が見つからないため、音は聞こえません（再生は続きます）。\n", stderr);
    std::fflush(stderr);
}

}  // namespace vks::sound

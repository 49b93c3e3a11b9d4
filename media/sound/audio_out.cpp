/*
 * Decides once per process where sound goes, from VAKUSU_AUDIO_OUT. "null" discards sound, "wav:"
 * followed by a folder writes numbered WAV files there after creating the folder, and anything
 * else means a device. For a device, Linux is probed once for a sound server socket or an ALSA
 * playback card, and the names of matching output plug-ins are given, for GStreamer or otherwise.
 * Warnings about missing sound go to stderr once each.
 */
#include "media/sound/audio_out.h"

#include <QDir>
#include <QFileInfo>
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
    // The atomic counter gives distinct numbers to concurrent callers. The number is padded to
    // three digits, so the third file is 003-<kind>.wav, and 1000 and above simply grow wider.
    const int n = ++counter;
    return QDir(choice().folder).filePath(QStringLiteral("%1-%2.wav").arg(n, 3, 10, QChar(u'0')).arg(QLatin1String(kind)));
}

namespace {

enum class DeviceKind { None, Server, Alsa, Other };

DeviceKind deviceKind() {
#if defined(Q_OS_LINUX)
    static const DeviceKind kind = [] {
        // A sound server (PulseAudio, or PipeWire speaking its protocol).
        QString server = qEnvironmentVariable("PULSE_SERVER");
        // A "unix:" prefix is stripped so the socket path can be checked.
        if (server.startsWith(u"unix:")) server = server.mid(5);
        if (server.isEmpty()) {
            const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
            if (!runtime.isEmpty()) server = runtime + QStringLiteral("/pulse/native");
        }
        // An address containing ':' is accepted without checking that it exists; a socket path
        // must exist.
        if (!server.isEmpty() && (QFileInfo::exists(server) || server.contains(u':'))) return DeviceKind::Server;
        // A sound card for playback.
        if (!QDir(QStringLiteral("/dev/snd")).entryList({QStringLiteral("pcmC*D*p")}, QDir::System).isEmpty())
            return DeviceKind::Alsa;
        return DeviceKind::None;
    }();
    return kind;
#else
    return DeviceKind::Other;
#endif
}

}  // namespace

// An empty list means no device, so callers should not play through one. On other platforms the
// candidates are listed in the order to try them.
std::vector<const char*> deviceOutputs(bool gstreamer) {
    switch (deviceKind()) {
    case DeviceKind::None: return {};
    case DeviceKind::Server: return {gstreamer ? "pulsesink" : "pulseaudio"};
    case DeviceKind::Alsa: return {gstreamer ? "alsasink" : "alsa"};
    case DeviceKind::Other: break;
    }
    if (gstreamer) return {"wasapisink", "directsoundsink", "osxaudiosink"};
    return {"wasapi", "dsound", "coreaudio"};
}

void noteNoDevice() {
    static std::atomic<bool> said{false};
    // exchange makes only the first caller print, even across threads.
    if (said.exchange(true)) return;
    std::fputs("音を出す装置が見つからないため、音は聞こえません（再生は続きます）。\n", stderr);
    std::fflush(stderr);
}

void noteNoSoundTheme() {
    static std::atomic<bool> said{false};
    // Printed only the first time, like noteNoDevice.
    if (said.exchange(true)) return;
    std::fputs("システムの音（freedesktop のサウンドテーマ、sound-theme-freedesktop）が入っていないため、"
               "イベントの音は鳴りません。\n",
               stderr);
    std::fflush(stderr);
}

}  // namespace vks::sound

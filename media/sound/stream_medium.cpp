// Sounds and videos through GStreamer's playbin.
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <mutex>

#include "media/sound/audio_out.h"
#include "media/sound/gst_api.h"
#include "media/sound/medium.h"

namespace vks::sound {
namespace {

constexpr GstClockTime kMs = 1000000;

// The sound device's sink, found once: the first whose device opens.
// Empty when the machine has none.
QByteArray deviceSink(const GstApi& g) {
    static QByteArray chosen;
    static std::once_flag once;
    std::call_once(once, [&g] {
        for (const char* name : deviceOutputs(true)) {
            GstElement* sink = g.element_factory_make(name, nullptr);
            if (!sink) continue;
            const GstStateChangeReturn r = g.element_set_state(sink, GST_STATE_READY);
            g.element_set_state(sink, GST_STATE_NULL);
            g.object_unref(sink);
            if (r != GST_STATE_CHANGE_FAILURE) {
                chosen = name;
                return;
            }
        }
    });
    return chosen;
}

GstElement* pacedNothing(const GstApi& g) {
    GstElement* sink = g.element_factory_make("fakesink", nullptr);
    if (sink) g.object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

GstElement* audioSink(const GstApi& g, const char* kind, QString* wavFile) {
    switch (outMode()) {
    case OutMode::Null:
        return pacedNothing(g);
    case OutMode::Wav: {
        QString location = nextWavFile(kind);
        if (wavFile) *wavFile = location;
        location.replace(u'\\', u'/').replace(u'"', QString());
        const QByteArray description =
            "audioconvert ! audioresample ! audio/x-raw,format=S16LE ! wavenc ! filesink sync=true location=\"" +
            location.toUtf8() + '"';
        return g.parse_bin_from_description(description.constData(), TRUE, nullptr);
    }
    case OutMode::Device:
        break;
    }
    const QByteArray name = deviceSink(g);
    if (name.isEmpty()) {
        noteNoDevice();
        return pacedNothing(g);
    }
    return g.element_factory_make(name.constData(), nullptr);
}

// The RIFF and data sizes of a WAV file from its length on disk.
void completeWavHeader(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return;
    const qint64 size = f.size();
    const QByteArray head = f.read(512);
    const qsizetype data = head.indexOf("data", 12);
    if (!head.startsWith("RIFF") || data < 0 || data + 8 > head.size() || size > 0xFFFFFFFFLL) return;
    const quint32 stated = quint8(head[data + 4]) | (quint8(head[data + 5]) << 8) | (quint8(head[data + 6]) << 16) |
                           (quint32(quint8(head[data + 7])) << 24);
    // Complete when the encoder saw the end (it may have added chunks after the data).
    if (stated != 0 && data + 8 + qint64(stated) <= size) return;
    auto put = [&f](qint64 at, quint32 v) {
        const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        f.seek(at);
        f.write(bytes, 4);
    };
    put(4, quint32(size - 8));
    put(data + 4, quint32(size - data - 8));
}

// What the bus's own thread needs: whether to start again at the end.
struct LoopControl {
    std::atomic<bool> repeat{false};
    const GstApi* g;
};

void restartAtBeginning(GstElement* element, gpointer) {
    if (const GstApi* g = gstApi()) g->element_seek_simple(element, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH), 0);
}

GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* control = static_cast<LoopControl*>(data);
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS && control->repeat.load()) {
        auto* pipeline = reinterpret_cast<GstElement*>(GST_MESSAGE_SRC(message));
        control->g->element_call_async(pipeline, restartAtBeginning, nullptr, nullptr);
        control->g->mini_object_unref(GST_MINI_OBJECT_CAST(message));
        return GST_BUS_DROP;
    }
    return GST_BUS_PASS;
}

class StreamMedium final : public Medium {
public:
    StreamMedium(const GstApi& g) : g_(g) {}
    ~StreamMedium() override {
        if (!pipeline_) return;
        control_->repeat = false;
        g_.element_set_state(pipeline_, GST_STATE_NULL);
        g_.bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);
        g_.object_unref(bus_);
        g_.object_unref(pipeline_);
        // A WAV cut short has the sizes of its header written now.
        if (!wavFile_.isEmpty()) completeWavHeader(wavFile_);
    }

    bool open(const QString& path, const char* kind, QString* error, bool paused) {
        pipeline_ = g_.element_factory_make("playbin", nullptr);
        if (!pipeline_) {
            *error = QStringLiteral("再生の部品（playbin）がありません。");
            return false;
        }
        if (GstElement* sink = audioSink(g_, kind, &wavFile_)) g_.object_set(pipeline_, "audio-sink", sink, nullptr);
        if (GstElement* video = pacedNothing(g_)) g_.object_set(pipeline_, "video-sink", video, nullptr);
        bus_ = g_.element_get_bus(pipeline_);
        control_ = new LoopControl;
        control_->g = &g_;
        g_.bus_set_sync_handler(bus_, onBusMessage, control_, [](gpointer p) { delete static_cast<LoopControl*>(p); });
        return start(path, error, paused);
    }

    // Another file through the same pipeline: starting it costs less than a new one.
    bool reopen(const QString& path, QString* error) override {
        if (!wavFile_.isEmpty()) return false;  // test output keeps a file for each medium
        control_->repeat = false;
        g_.element_set_state(pipeline_, GST_STATE_READY);
        while (GstMessage* m = g_.bus_pop(bus_)) g_.mini_object_unref(GST_MINI_OBJECT_CAST(m));
        ended_ = false;
        error_.clear();
        tags_.clear();
        length_ = -1;
        lastPosition_ = 0;
        return start(path, error, false);
    }

    void resume() override {
        if (ended_) return;
        wanted_ = MediumState::Playing;
        g_.element_set_state(pipeline_, GST_STATE_PLAYING);
    }
    void pause() override {
        if (ended_) return;
        wanted_ = MediumState::Paused;
        g_.element_set_state(pipeline_, GST_STATE_PAUSED);
    }
    void seek(qint64 ms) override {
        poll();
        if (ended_) {
            // At the end the pipeline rests; a seek makes it ready to go on from there.
            ended_ = false;
            wanted_ = MediumState::Paused;
            g_.element_set_state(pipeline_, GST_STATE_PAUSED);
            g_.element_get_state(pipeline_, nullptr, nullptr, 2000 * kMs);
        }
        const qint64 len = length();
        if (len > 0) ms = std::min(ms, len);
        g_.element_seek_simple(pipeline_, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                               std::max<qint64>(0, ms) * gint64(kMs));
        lastPosition_ = ms;
    }
    qint64 position() override {
        poll();
        if (ended_) return length();
        gint64 ns = 0;
        if (g_.element_query_position(pipeline_, GST_FORMAT_TIME, &ns) && ns >= 0) lastPosition_ = ns / gint64(kMs);
        return lastPosition_;
    }
    qint64 length() override {
        if (length_ <= 0) {
            gint64 ns = 0;
            if (g_.element_query_duration(pipeline_, GST_FORMAT_TIME, &ns) && ns > 0) length_ = ns / gint64(kMs);
        }
        return std::max<qint64>(0, length_);
    }
    MediumState state() override {
        poll();
        return ended_ ? MediumState::Stopped : wanted_;
    }
    void setRepeat(bool on) override { control_->repeat = on; }
    void setVolume(int v) override {
        volume_ = std::clamp(v, 0, 100);
        g_.object_set(pipeline_, "volume", volume_ / 100.0, nullptr);
    }
    int volume() override { return volume_; }
    QHash<QString, QString> info() override {
        poll();
        QHash<QString, QString> all = tags_;
        GstPad* pad = nullptr;
        g_.signal_emit_by_name(pipeline_, "get-audio-pad", 0, &pad);
        if (pad) {
            if (GstCaps* caps = g_.pad_get_current_caps(pad)) {
                const GstStructure* s = g_.caps_get_structure(caps, 0);
                int n = 0;
                if (s && g_.structure_get_int(s, "channels", &n)) all.insert(QStringLiteral("channels"), QString::number(n));
                if (s && g_.structure_get_int(s, "rate", &n)) all.insert(QStringLiteral("rate"), QString::number(n));
                g_.mini_object_unref(GST_MINI_OBJECT_CAST(caps));
            }
            g_.object_unref(pad);
        }
        return all;
    }

private:
    bool start(const QString& path, QString* error, bool paused) {
        gchar* uri = g_.filename_to_uri(QFileInfo(path).absoluteFilePath().toUtf8().constData(), nullptr);
        if (!uri) {
            *error = path;
            return false;
        }
        g_.object_set(pipeline_, "uri", uri, nullptr);
        g_.free(uri);
        wanted_ = paused ? MediumState::Paused : MediumState::Playing;
        g_.element_set_state(pipeline_, paused ? GST_STATE_PAUSED : GST_STATE_PLAYING);
        // Opening is done when the first data has arrived (or the file failed).
        GstState now;
        const bool failed = g_.element_get_state(pipeline_, &now, nullptr, 5000 * kMs) == GST_STATE_CHANGE_FAILURE;
        poll();
        if (failed || !error_.isEmpty()) {
            // The decoders' own reasons are in English and technical: the user learns which file.
            *error = QStringLiteral("再生できないファイルです。\n") + path;
            return false;
        }
        // Some formats know their length only after a few frames.
        for (int i = 0; i < 20 && length() == 0; ++i) QThread::msleep(10);
        return true;
    }

    // Reads what the pipeline reported meanwhile, without waiting.
    void poll() {
        while (GstMessage* m = g_.bus_pop(bus_)) {
            switch (GST_MESSAGE_TYPE(m)) {
            case GST_MESSAGE_EOS:
                ended_ = true;
                break;
            case GST_MESSAGE_ERROR: {
                GError* e = nullptr;
                g_.message_parse_error(m, &e, nullptr);
                if (e) {
                    error_ = QString::fromUtf8(e->message);
                    g_.error_free(e);
                }
                ended_ = true;
                break;
            }
            case GST_MESSAGE_TAG: {
                GstTagList* list = nullptr;
                g_.message_parse_tag(m, &list);
                if (list) {
                    readTags(list);
                    g_.mini_object_unref(GST_MINI_OBJECT_CAST(list));
                }
                break;
            }
            default:
                break;
            }
            g_.mini_object_unref(GST_MINI_OBJECT_CAST(m));
        }
    }
    void readTags(GstTagList* list) {
        static const struct {
            const char* tag;
            const char* key;
        } texts[] = {{GST_TAG_TITLE, "title"},     {GST_TAG_ARTIST, "artist"}, {GST_TAG_ALBUM, "album"},
                     {GST_TAG_COMMENT, "comment"}, {GST_TAG_GENRE, "genre"}};
        for (const auto& t : texts) {
            gchar* value = nullptr;
            if (g_.tag_list_get_string(list, t.tag, &value) && value) {
                tags_.insert(QLatin1String(t.key), QString::fromUtf8(value));
                g_.free(value);
            }
        }
        guint rate = 0;
        if ((g_.tag_list_get_uint(list, GST_TAG_BITRATE, &rate) ||
             g_.tag_list_get_uint(list, GST_TAG_NOMINAL_BITRATE, &rate)) && rate > 0)
            tags_.insert(QStringLiteral("bitrate"), QString::number(rate / 1000));
    }

    const GstApi& g_;
    GstElement* pipeline_ = nullptr;
    GstBus* bus_ = nullptr;
    LoopControl* control_ = nullptr;  // owned by the bus's handler
    MediumState wanted_ = MediumState::Stopped;
    bool ended_ = false;
    qint64 length_ = -1;
    qint64 lastPosition_ = 0;
    int volume_ = 100;
    QString error_;
    QString wavFile_;
    QHash<QString, QString> tags_;
};

}  // namespace

std::unique_ptr<Medium> openStream(const QString& path, const char* kind, QString* error, bool paused) {
    QString why;
    const GstApi* g = gstApi(&why);
    if (!g) {
        *error = QStringLiteral("再生に使う GStreamer を読み込めません。") + why;
        return nullptr;
    }
    auto medium = std::make_unique<StreamMedium>(*g);
    if (!medium->open(path, kind, error, paused)) return nullptr;
    return medium;
}

}  // namespace vks::sound

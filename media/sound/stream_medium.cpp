// Sounds and videos through GStreamer's playbin.
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <atomic>
#include <mutex>

#include "media/sound/audio_out.h"
#include "media/sound/gst_api.h"
#include "media/sound/medium.h"
#include "media/sound/video_view.h"
#include "media/sound/wav_writer.h"

namespace vks::sound {
namespace {

// GstClockTime counts nanoseconds, so one millisecond is this many.
constexpr GstClockTime kMs = 1000000;

// The sound device's sink, found once: the first whose device opens.
// Empty when the machine has none.
QByteArray deviceSink(const GstApi& g) {
    // The sink is chosen on the first call only. Later calls return the same name, or the same
    // empty name, for the rest of the process.
    static QByteArray chosen;
    static std::once_flag once;
    std::call_once(once, [&g] {
        for (const char* name : deviceOutputs(true)) {
            GstElement* sink = g.element_factory_make(name, nullptr);
            if (!sink) continue;
            // A sink that reaches READY has opened its device. It is returned to NULL and released
            // at once, because only its name is kept.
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
    // With sync on, the fakesink takes data at the pace of play, so position and end of stream
    // advance as they would with a real device.
    GstElement* sink = g.element_factory_make("fakesink", nullptr);
    if (sink) g.object_set(sink, "sync", TRUE, nullptr);
    return sink;
}

// Test output: the sound as it would reach the device, written as it plays.
struct PcmTaker {
    const GstApi* g;
    QString path;
    std::unique_ptr<WavWriter> writer;
    int sinceFlush = 0;
};

// Runs on the player's streaming thread for each sample. The WAV writer is created from the first
// sample whose caps give both rate and channels; samples before that are dropped.
GstFlowReturn onPcm(GstElement* sink, gpointer data) {
    auto* taker = static_cast<PcmTaker*>(data);
    const GstApi& g = *taker->g;
    GstSample* sample = nullptr;
    g.signal_emit_by_name(sink, "pull-sample", &sample);
    if (!sample) return GST_FLOW_OK;
    if (!taker->writer) {
        int rate = 0, channels = 0;
        const GstStructure* s = nullptr;
        if (GstCaps* caps = g.sample_get_caps(sample)) s = g.caps_get_structure(caps, 0);
        if (s && g.structure_get_int(s, "rate", &rate) && g.structure_get_int(s, "channels", &channels))
            taker->writer = std::make_unique<WavWriter>(taker->path, rate, channels);
    }
    GstBuffer* buffer = g.sample_get_buffer(sample);
    GstMapInfo map;
    if (taker->writer && buffer && g.buffer_map(buffer, &map, GST_MAP_READ)) {
        taker->writer->write(reinterpret_cast<const char*>(map.data), qint64(map.size));
        g.buffer_unmap(buffer, &map);
        // Flushes every tenth buffer so the file can be read while the sound still plays.
        if (++taker->sinceFlush >= 10) {
            taker->writer->flush();
            taker->sinceFlush = 0;
        }
    }
    g.mini_object_unref(GST_MINI_OBJECT_CAST(sample));
    return GST_FLOW_OK;
}

// Where the sound goes, at `rate` Hz (0: as it comes); with test output *pcm
// receives what writes the file.
GstElement* audioSink(const GstApi& g, const char* kind, std::unique_ptr<PcmTaker>* pcm, int rate = 0) {
    // Example: rate 12000 gives ",rate=12000", appended to the caps filter. Rate 0 adds nothing.
    const QByteArray rateCaps = rate > 0 ? ",rate=" + QByteArray::number(rate) : QByteArray();
    switch (outMode()) {
    case OutMode::Null:
        return pacedNothing(g);
    case OutMode::Wav: {
        // Test output is always 16-bit little-endian interleaved samples, converted and resampled
        // as needed before the appsink.
        const QByteArray d = "audioconvert ! audioresample ! audio/x-raw,format=S16LE,layout=interleaved" + rateCaps +
                             " ! appsink name=pcm sync=true emit-signals=true";
        GstElement* bin = g.parse_bin_from_description(d.constData(), TRUE, nullptr);
        if (!bin) return nullptr;
        *pcm = std::make_unique<PcmTaker>();
        (*pcm)->g = &g;
        (*pcm)->path = nextWavFile(kind);
        // bin_get_by_name returns a reference, which is dropped once the signal is connected.
        if (GstElement* sink = g.bin_get_by_name(reinterpret_cast<GstBin*>(bin), "pcm")) {
            g.signal_connect_data(sink, "new-sample", G_CALLBACK(onPcm), pcm->get(), nullptr, GConnectFlags(0));
            g.object_unref(sink);
        }
        return bin;
    }
    case OutMode::Device:
        break;
    }
    const QByteArray name = deviceSink(g);
    if (name.isEmpty()) {
        noteNoDevice();
        return pacedNothing(g);
    }
    // A fixed output rate needs conversion and resampling in front of the device sink, so a bin is
    // built around it.
    if (rate > 0) {
        const QByteArray d = "audioconvert ! audioresample ! audio/x-raw" + rateCaps + " ! " + name;
        return g.parse_bin_from_description(d.constData(), TRUE, nullptr);
    }
    return g.element_factory_make(name.constData(), nullptr);
}

// Pictures of a video as they are shown: the newest is kept (and given to the
// view), from the player's threads.
struct FrameTaker {
    const GstApi* g;
    std::mutex lock;
    VideoFrame newest;
    std::unique_ptr<VideoView> view;
};

// Pulls the sample through the appsink's action signal, then copies width × height × 4 bytes (RGBx
// is four bytes a pixel). A 320×240 picture is 307200 bytes. A mapped buffer smaller than that
// leaves the frame empty, and the frame is dropped.
GstFlowReturn takeFrame(GstElement* sink, FrameTaker* taker, const char* action) {
    const GstApi& g = *taker->g;
    GstSample* sample = nullptr;
    g.signal_emit_by_name(sink, action, &sample);
    if (!sample) return GST_FLOW_OK;
    VideoFrame frame;
    const GstStructure* s = nullptr;
    if (GstCaps* caps = g.sample_get_caps(sample)) s = g.caps_get_structure(caps, 0);
    GstBuffer* buffer = g.sample_get_buffer(sample);
    GstMapInfo map;
    if (s && buffer && g.structure_get_int(s, "width", &frame.width) && g.structure_get_int(s, "height", &frame.height) &&
        frame.width > 0 && frame.height > 0 && g.buffer_map(buffer, &map, GST_MAP_READ)) {
        const qsizetype bytes = qsizetype(frame.width) * frame.height * 4;
        if (qsizetype(map.size) >= bytes) frame.rgbx = QByteArray(reinterpret_cast<const char*>(map.data), bytes);
        g.buffer_unmap(buffer, &map);
    }
    g.mini_object_unref(GST_MINI_OBJECT_CAST(sample));
    if (frame.rgbx.isEmpty()) return GST_FLOW_OK;
    // The lock guards newest and view, which the streaming thread writes and the owner reads.
    std::lock_guard<std::mutex> hold(taker->lock);
    if (taker->view) taker->view->show(frame);
    taker->newest = std::move(frame);
    return GST_FLOW_OK;
}

// A new sample arrives during play.
GstFlowReturn onSample(GstElement* sink, gpointer taker) {
    return takeFrame(sink, static_cast<FrameTaker*>(taker), "pull-sample");
}
// A preroll arrives when the pipeline pauses, so a paused video still shows its first picture.
GstFlowReturn onPreroll(GstElement* sink, gpointer taker) {
    return takeFrame(sink, static_cast<FrameTaker*>(taker), "pull-preroll");
}

// Pictures as RGBx at their own size, at the pace of play.
GstElement* frameSink(const GstApi& g, FrameTaker* taker) {
    // max-buffers=2 with drop=true keeps slow callbacks from stalling the pipeline: older pictures
    // are dropped instead of queued.
    GstElement* bin = g.parse_bin_from_description(
        "videoconvert ! videoscale ! video/x-raw,format=RGBx,pixel-aspect-ratio=1/1 ! "
        "appsink name=frames emit-signals=true sync=true max-buffers=2 drop=true",
        TRUE, nullptr);
    if (!bin) return nullptr;
    if (GstElement* sink = g.bin_get_by_name(reinterpret_cast<GstBin*>(bin), "frames")) {
        g.signal_connect_data(sink, "new-sample", G_CALLBACK(onSample), taker, nullptr, GConnectFlags(0));
        g.signal_connect_data(sink, "new-preroll", G_CALLBACK(onPreroll), taker, nullptr, GConnectFlags(0));
        g.object_unref(sink);
    }
    return bin;
}

// A picture as a PPM file (what tests read of a video).
void writePpm(const QString& path, const VideoFrame& frame) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return;
    // Writes a binary PPM (P6) header with the frame's size and a maximum value of 255.
    f.write(QStringLiteral("P6\n%1 %2\n255\n").arg(frame.width).arg(frame.height).toLatin1());
    QByteArray rgb;
    rgb.reserve(qsizetype(frame.width) * frame.height * 3);
    const char* p = frame.rgbx.constData();
    // Keeps the first three bytes of each four and drops the padding byte.
    for (qsizetype i = 0; i + 3 < frame.rgbx.size(); i += 4) rgb.append(p + i, 3);
    f.write(rgb);
}

// The sound's way out of a file that may be played slower or faster, higher or
// lower, louder on one side: sides, speed at the same pitch, pitch at the same
// speed. Null without the parts (then none of that is offered).
GstElement* audioFilter(const GstApi& g, int pitch) {
    // audiopanorama named "sides" carries the side volumes. scaletempo keeps the pitch when the
    // playback rate changes.
    QByteArray d = "audioconvert ! audiopanorama name=sides method=simple ! scaletempo ! audioconvert";
    // The pitch element is added only away from 100 percent, as a ratio with four decimals: 150
    // gives "1.5000".
    if (pitch != 100) d += " ! pitch pitch=" + QByteArray::number(pitch / 100.0, 'f', 4) + " ! audioconvert";
    return g.parse_bin_from_description(d.constData(), TRUE, nullptr);
}

// What the bus's own thread needs: whether to start again at the end.
struct LoopControl {
    // Atomic because the bus's sync handler reads these on a streaming thread while the owner
    // writes them.
    std::atomic<bool> repeat{false};
    std::atomic<double> rate{1.0};
    const GstApi* g;
};

void restartAtBeginning(GstElement* element, gpointer data) {
    const auto* control = static_cast<LoopControl*>(data);
    // Restarts at the beginning at the current rate, so a looping medium keeps its speed.
    control->g->element_seek(element, control->rate.load(), GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH),
                             GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_NONE, -1);
}

GstBusSyncReply onBusMessage(GstBus*, GstMessage* message, gpointer data) {
    auto* control = static_cast<LoopControl*>(data);
    // When repeating, end of stream is dropped, so poll never sees it and the medium never reads
    // as ended. The seek is deferred with element_call_async instead of being done inside the
    // handler.
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS && control->repeat.load()) {
        auto* pipeline = reinterpret_cast<GstElement*>(GST_MESSAGE_SRC(message));
        control->g->element_call_async(pipeline, restartAtBeginning, control, nullptr);
        // A handler that drops a message must release it.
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
        // Teardown order matters. Repeat is turned off, NULL stops the player's threads, and
        // removing the sync handler deletes control_ through its destroy notify. Only then are the
        // PCM and frame takers freed.
        control_->repeat = false;
        g_.element_set_state(pipeline_, GST_STATE_NULL);
        g_.bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);
        g_.object_unref(bus_);
        g_.object_unref(pipeline_);
        // No thread sends sound or pictures any more.
        const QString wavFile = pcm_ ? pcm_->path : QString();
        pcm_.reset();
        old_.clear();
        if (frames_) {
            // With test output, the last picture is written next to the WAV file: "x.wav" becomes
            // "x.ppm".
            if (!wavFile.isEmpty() && !frames_->newest.rgbx.isEmpty())
                writePpm(wavFile.left(wavFile.size() - 4) + QStringLiteral(".ppm"), frames_->newest);
            delete frames_;
        }
    }

    bool open(const QString& path, const char* kind, QString* error, bool paused, std::unique_ptr<VideoView> view) {
        pipeline_ = g_.element_factory_make("playbin", nullptr);
        if (!pipeline_) {
            *error = QStringLiteral("再生の部品（playbin）がありません。");
            return false;
        }
        kind_ = kind;
        if (GstElement* sink = audioSink(g_, kind, &pcm_)) g_.object_set(pipeline_, "audio-sink", sink, nullptr);
        // Sounds of the system's sound call start fastest as they are; other media
        // may be played faster, higher or on one side.
        if (qstrcmp(kind, "sound") != 0) {
            if (GstElement* filter = audioFilter(g_, 100)) {
                g_.object_set(pipeline_, "audio-filter", filter, nullptr);
                adjustable_ = true;
            }
        }
        GstElement* video = nullptr;
        // Pictures are taken when there is a view to show them or test output to write them.
        // Otherwise a paced fakesink consumes the video.
        if (view || pcm_) {
            frames_ = new FrameTaker;
            frames_->g = &g_;
            frames_->view = std::move(view);
            video = frameSink(g_, frames_);
        }
        if (!video) video = pacedNothing(g_);
        if (video) g_.object_set(pipeline_, "video-sink", video, nullptr);
        bus_ = g_.element_get_bus(pipeline_);
        control_ = new LoopControl;
        control_->g = &g_;
        // control_ belongs to the handler from here on, and the destroy notify deletes it when the
        // handler is removed.
        g_.bus_set_sync_handler(bus_, onBusMessage, control_, [](gpointer p) { delete static_cast<LoopControl*>(p); });
        return start(path, error, paused);
    }

    // An audio CD's track through the drive's own source.
    bool openCd(const QString& device, int track, QString* error) {
        pipeline_ = g_.element_factory_make("playbin", nullptr);
        if (!pipeline_) {
            *error = QStringLiteral("再生の部品（playbin）がありません。");
            return false;
        }
        if (GstElement* sink = audioSink(g_, "cd", &pcm_)) g_.object_set(pipeline_, "audio-sink", sink, nullptr);
        bus_ = g_.element_get_bus(pipeline_);
        control_ = new LoopControl;
        control_->g = &g_;
        g_.bus_set_sync_handler(bus_, onBusMessage, control_, [](gpointer p) { delete static_cast<LoopControl*>(p); });
        cdDevice_ = device.toLocal8Bit();
        // Each time playbin creates the CD source, its device is set from cdDevice_. That member
        // outlives the pipeline, which is released in the destructor. The callback captures
        // nothing and looks the API up again.
        g_.signal_connect_data(pipeline_, "source-setup", G_CALLBACK(+[](GstElement*, GstElement* source, gpointer d) {
            if (const GstApi* g = gstApi()) g->object_set(source, "device", static_cast<QByteArray*>(d)->constData(), nullptr);
        }), &cdDevice_, nullptr, GConnectFlags(0));
        const QByteArray uri = "cdda://" + QByteArray::number(std::max(1, track));
        g_.object_set(pipeline_, "uri", uri.constData(), nullptr);
        wanted_ = MediumState::Playing;
        g_.element_set_state(pipeline_, GST_STATE_PLAYING);
        GstState now;
        // Waits up to ten seconds for the disc to start.
        const bool failed = g_.element_get_state(pipeline_, &now, nullptr, 10000 * kMs) == GST_STATE_CHANGE_FAILURE;
        poll();
        if (failed || !error_.isEmpty()) {
            *error = QStringLiteral("CDを読めません（ディスクが入っていないか、音楽CDではありません）。");
            return false;
        }
        return true;
    }

    // Another file through the same pipeline: starting it costs less than a new one.
    bool reopen(const QString& path, QString* error) override {
        // Returns false when there is test output, because each medium's test output keeps a file
        // of its own.
        if (pcm_) return false;  // test output keeps a file for each medium
        control_->repeat = false;
        // READY stops the stream so the URI can change. Pending bus messages are discarded so an
        // old end or error is not taken as the new file's.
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
        // Once ended, play and pause do nothing; a seek is what makes the medium ready to go on.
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
        // The target is clamped to the known length and then to zero. Seeking to 90000 ms in a
        // 60000 ms medium goes to 60000.
        if (len > 0) ms = std::min(ms, len);
        seekAt(std::max<qint64>(0, ms));
        lastPosition_ = ms;
    }
    qint64 position() override {
        poll();
        // At the end the position reads as the full length. When a query fails, the last known
        // position is returned.
        if (ended_) return length();
        gint64 ns = 0;
        if (g_.element_query_position(pipeline_, GST_FORMAT_TIME, &ns) && ns >= 0) lastPosition_ = ns / gint64(kMs);
        return lastPosition_;
    }
    qint64 length() override {
        // The length is cached once it is positive. It stays -1 until then and reads as 0.
        if (length_ <= 0) {
            gint64 ns = 0;
            if (g_.element_query_duration(pipeline_, GST_FORMAT_TIME, &ns) && ns > 0) length_ = ns / gint64(kMs);
        }
        return std::max<qint64>(0, length_);
    }
    MediumState state() override {
        poll();
        // Reports the state that was asked for, not the pipeline's actual state, unless the medium
        // has ended or failed.
        return ended_ ? MediumState::Stopped : wanted_;
    }
    void setRepeat(bool on) override { control_->repeat = on; }
    void setVolume(int v) override { setSideVolumes(v, v); }
    int volume() override { return std::max(left_, right_); }
    // The louder side sets the volume; the quieter side is turned down by the panorama.
    void setSideVolumes(int left, int right) override {
        left_ = std::clamp(left, 0, 100);
        right_ = std::clamp(right, 0, 100);
        const int top = std::max(left_, right_);
        g_.object_set(pipeline_, "volume", top / 100.0, nullptr);
        if (!adjustable_) return;
        // -1 silences the right side, +1 the left; 0 keeps both.
        const double pan = top == 0 ? 0.0 : left_ >= right_ ? -(1.0 - double(right_) / top) : 1.0 - double(left_) / top;
        if (pan == pan_) return;
        pan_ = pan;
        applyToFilter("sides", "panorama", pan);
        // What the player holds in its queues was made for the old sides: it goes again.
        seekAt(position());
    }
    int sideVolume(bool right) override { return right ? right_ : left_; }
    bool setSpeed(int percent) override {
        if (!adjustable_ || percent < 10 || percent > 400) return false;
        speed_ = percent;
        // The rate is stored for loop restarts. A seek to the current position then applies it at
        // once.
        control_->rate = percent / 100.0;
        const qint64 at = position();
        seekAt(at);
        return true;
    }
    int speed() override { return speed_; }
    bool setPitch(int percent) override {
        if (!adjustable_ || percent < 25 || percent > 400) return false;
        // Any pitch other than 100 needs the pitch element to exist.
        if (percent != 100 && !g_.has("pitch")) return false;
        if (percent == pitch_) return true;
        return rebuildFilter(percent, outRate_);
    }
    int pitch() override { return pitch_; }
    bool setOutputRate(int hz) override {
        if (!adjustable_ || hz < 8000 || hz > 192000) return false;
        // Asking for the current rate succeeds without rebuilding.
        return hz == outRate_ || rebuildFilter(pitch_, hz);
    }
    int outputRate() override { return outRate_; }
    QHash<QString, QString> info() override {
        poll();
        QHash<QString, QString> all = tags_;
        GstPad* pad = nullptr;
        // The first audio stream's current caps give channels and rate, which are added to the
        // tags.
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
    void seekAt(qint64 ms) {
        // Flushing, accurate seek at the current speed: 1500 ms becomes 1.5 × 10⁹ ns at rate
        // speed_ / 100.
        g_.element_seek(pipeline_, speed_ / 100.0, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                        GST_SEEK_TYPE_SET, ms * gint64(kMs), GST_SEEK_TYPE_NONE, -1);
    }

    void applyToFilter(const char* element, const char* property, double value) {
        GstElement* filter = nullptr;
        // object_get returns a reference to the filter bin, which is released after use.
        g_.object_get(pipeline_, "audio-filter", &filter, nullptr);
        if (!filter) return;
        if (GstElement* e = g_.bin_get_by_name(reinterpret_cast<GstBin*>(filter), element)) {
            g_.object_set(e, property, value, nullptr);
            g_.object_unref(e);
        }
        g_.object_unref(filter);
    }

    // A new pitch or output rate takes a new filter and a new way out: the
    // pipeline rests, takes them and goes on from where it was, as it was.
    bool rebuildFilter(int pitch, int rate) {
        // The new filter is built first, so a failure here leaves the running pipeline untouched.
        GstElement* filter = audioFilter(g_, pitch);
        if (!filter) return false;
        poll();
        const bool wasEnded = ended_;
        // Saves where play was. An ended medium starts again from 0.
        const qint64 at = wasEnded ? 0 : position();
        g_.element_set_state(pipeline_, GST_STATE_READY);
        g_.object_set(pipeline_, "audio-filter", filter, nullptr);
        // Test output goes on in a file of its own (its rate may have changed).
        if (pcm_) old_.push_back(std::move(pcm_));
        if (GstElement* sink = audioSink(g_, kind_, &pcm_, rate)) g_.object_set(pipeline_, "audio-sink", sink, nullptr);
        while (GstMessage* m = g_.bus_pop(bus_)) g_.mini_object_unref(GST_MINI_OBJECT_CAST(m));
        g_.element_set_state(pipeline_, GST_STATE_PAUSED);
        // Waits up to five seconds to pause again with the new parts. On failure the medium is
        // marked ended.
        if (g_.element_get_state(pipeline_, nullptr, nullptr, 5000 * kMs) == GST_STATE_CHANGE_FAILURE) {
            ended_ = true;  // it cannot go on: it reads as stopped
            return false;
        }
        pitch_ = pitch;
        outRate_ = rate;
        setSideVolumes(left_, right_);
        seekAt(at);
        ended_ = false;
        // A medium that had ended comes back paused at the start. Otherwise playing resumes only
        // if it was playing before.
        if (wasEnded) wanted_ = MediumState::Paused;
        if (wanted_ == MediumState::Playing) g_.element_set_state(pipeline_, GST_STATE_PLAYING);
        return true;
    }

    bool start(const QString& path, QString* error, bool paused) {
        // The path is made absolute before it becomes a file URI. When no URI can be made, the
        // path itself is the error.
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
        // Waits up to five seconds for the state change, so a file that cannot be decoded fails
        // here and not later.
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
        // Drains the bus without blocking. End of stream and errors both mark the medium ended,
        // and an error keeps its message.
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
                // Tags from later messages overwrite the same keys.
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
        guint count = 0;
        if (g_.tag_list_get_uint(list, GST_TAG_TRACK_COUNT, &count) && count > 0)
            tags_.insert(QStringLiteral("track-count"), QString::number(count));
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
    int left_ = 100, right_ = 100;
    double pan_ = 0;
    // An outRate_ of 0 means the sound goes out at the rate it comes in.
    int speed_ = 100, pitch_ = 100, outRate_ = 0;
    bool adjustable_ = false;
    const char* kind_ = "video";
    // Deleted only after the pipeline has stopped, because its callbacks run on the player's
    // threads.
    FrameTaker* frames_ = nullptr;  // deleted after the pipeline has stopped
    QByteArray cdDevice_;
    QString error_;
    std::unique_ptr<PcmTaker> pcm_;            // test output, written by the player's thread
    std::vector<std::unique_ptr<PcmTaker>> old_;  // earlier outputs, kept until the pipeline stops
    QHash<QString, QString> tags_;
};

}  // namespace

// Returns null with *error set when GStreamer cannot be loaded or the file cannot be opened.
std::unique_ptr<Medium> openStream(const QString& path, const char* kind, QString* error, bool paused,
                                   std::unique_ptr<VideoView> view) {
    QString why;
    const GstApi* g = gstApi(&why);
    if (!g) {
        *error = QStringLiteral("再生に使う GStreamer を読み込めません。") + why;
        return nullptr;
    }
    auto medium = std::make_unique<StreamMedium>(*g);
    if (!medium->open(path, kind, error, paused, std::move(view))) return nullptr;
    return medium;
}

std::unique_ptr<Medium> openCdTrack(const QString& device, int track, QString* error) {
    QString why;
    const GstApi* g = gstApi(&why);
    if (!g) {
        *error = QStringLiteral("再生に使う GStreamer を読み込めません。") + why;
        return nullptr;
    }
    // Needs either CD source element, because playbin picks the source for cdda URIs itself.
    if (!g->has("cdparanoiasrc") && !g->has("cdiocddasrc")) {
        *error = QStringLiteral("CDを読む部品（GStreamer の cdparanoia）がありません。");
        return nullptr;
    }
    auto medium = std::make_unique<StreamMedium>(*g);
    if (!medium->openCd(device, track, error)) return nullptr;
    return medium;
}

}  // namespace vks::sound

/*
 * Parses a standard MIDI file's bytes, first unwrapping a RIFF-RMID container, then walks every
 * track's events to find the last tick and to collect tempo changes into a tempo map sorted by
 * tick. ticksToMs and msToTicks convert through that map by binary search; each segment holds its
 * start tick, its start time and a fixed length of a tick. readMidiTitle works apart from this on
 * the raw bytes and looks only at the first track.
 */
#include "media/sound/smf.h"

#include <algorithm>
#include <cmath>

#include "platform/text_codec.h"

namespace vks::sound {
namespace {

// Reads a big-endian 32-bit value. Each caller first checks that four bytes exist at `at`.
quint32 be32(const QByteArray& b, qsizetype at) {
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8) |
           quint32(quint8(b[at + 3]));
}

// A variable-length quantity at `at`, advancing it; false when it runs past `end`.
bool readVlq(const QByteArray& b, qsizetype& at, qsizetype end, quint32* value) {
    // Reads at most four bytes of seven bits each, so a value has at most 28 bits, and a fifth
    // continuation byte fails. Example: 0x81 0x00 gives 128.
    quint32 v = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= end) return false;
        const quint8 c = quint8(b[at++]);
        v = (v << 7) | (c & 0x7F);
        if (!(c & 0x80)) {
            *value = v;
            return true;
        }
    }
    return false;
}

QByteArray unwrapRmid(const QByteArray& bytes) {
    // Input that is not RIFF-RMID comes back unchanged, and so does input without a data chunk.
    if (bytes.size() < 20 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "RMID") return bytes;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        // RIFF chunk sizes are little-endian.
        const quint32 size = quint8(bytes[at + 4]) | (quint8(bytes[at + 5]) << 8) | (quint8(bytes[at + 6]) << 16) |
                             (quint32(quint8(bytes[at + 7])) << 24);
        if (bytes.mid(at, 4) == "data") return bytes.mid(at + 8, qsizetype(std::min<qint64>(size, bytes.size() - at - 8)));
        // Chunks are padded to an even length. A chunk of size 5 at offset 12 puts the next one at
        // 12 + 8 + 5 + 1 = 26.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return bytes;
}

}  // namespace

double MidiFileInfo::ticksToMs(qint64 tick) const {
    if (tempos.empty()) return 0;
    // Finds the last segment starting at or before `tick`. Example: at 480 ticks a quarter and 120
    // bpm, a change to 250000 µs at tick 960 starts a segment at 1000 ms, so tick 1440 gives 1000
    // + 480 × 0.5208 ≈ 1250 ms.
    auto it = std::upper_bound(tempos.begin(), tempos.end(), tick, [](qint64 t, const Tempo& x) { return t < x.tick; });
    const Tempo& t = *(it == tempos.begin() ? it : it - 1);
    return t.msAtTick + double(tick - t.tick) * t.msPerTick;
}

qint64 MidiFileInfo::msToTicks(double ms) const {
    if (tempos.empty() || ms <= 0) return 0;
    // Uses the same search on time. msAtTick grows with tick, so the segments are sorted by it
    // too. Zero or negative times give tick 0.
    auto it = std::upper_bound(tempos.begin(), tempos.end(), ms, [](double m, const Tempo& x) { return m < x.msAtTick; });
    const Tempo& t = *(it == tempos.begin() ? it : it - 1);
    return t.tick + std::llround((ms - t.msAtTick) / t.msPerTick);
}

MidiFileInfo readMidiFile(const QByteArray& bytes) {
    MidiFileInfo info;
    const QByteArray b = unwrapRmid(bytes);
    if (b.size() < 14 || !b.startsWith("MThd")) return info;
    const quint32 headerLength = be32(b, 4);
    // The header length must be at least six and must fit in the data.
    if (headerLength < 6 || headerLength > quint32(b.size() - 8)) return info;
    const int tracks = (quint8(b[10]) << 8) | quint8(b[11]);
    const qint16 division = qint16((quint8(b[12]) << 8) | quint8(b[13]));
    // A negative division means SMPTE timing: the high byte is minus the frames a second and the
    // low byte is the ticks a frame, so 0xE728 gives 25 × 40 = 1000 ticks a second. Both branches
    // keep the division at least 1, so msPerTick never divides by zero.
    if (division < 0) {
        info.smpte = true;
        info.division = std::max(1, -(division >> 8) * (division & 0xFF));
    } else {
        info.division = std::max<int>(1, division);
    }
    std::vector<std::pair<qint64, quint32>> changes;  // tick, microseconds a quarter
    qsizetype at = 8 + qsizetype(headerLength);
    // The loop stops at the header's track count or when no chunk header fits. Chunks not named
    // MTrk are skipped by their length, and a length that runs past the data is cut to it.
    for (int track = 0; track < tracks && at + 8 <= b.size(); ++track) {
        const quint32 length = be32(b, at + 4);
        const bool isTrack = b.mid(at, 4) == "MTrk";
        at += 8;
        const qsizetype end = qsizetype(std::min<qint64>(qint64(at) + length, b.size()));
        if (!isTrack) {
            at = end;
            continue;
        }
        qint64 tick = 0;
        // Running status keeps the last channel status for events that leave it out. A data byte
        // seen before any status ends this track.
        quint8 running = 0;
        qsizetype p = at;
        while (p < end) {
            quint32 delta;
            if (!readVlq(b, p, end, &delta)) break;
            tick += delta;
            if (p >= end) break;
            quint8 status = quint8(b[p]);
            // A meta event is a type byte followed by a length. A three-byte set-tempo event
            // (0x51) is recorded, and end of track (0x2F) stops the walk.
            if (status == 0xFF) {
                if (p + 2 > end) break;
                const quint8 type = quint8(b[p + 1]);
                p += 2;
                quint32 len;
                if (!readVlq(b, p, end, &len) || len > quint32(end - p)) break;
                if (type == 0x51 && len == 3)
                    changes.push_back({tick, (quint32(quint8(b[p])) << 16) | (quint8(b[p + 1]) << 8) | quint8(b[p + 2])});
                p += len;
                if (type == 0x2F) break;
            } else if (status == 0xF0 || status == 0xF7) {
                ++p;
                quint32 len;
                if (!readVlq(b, p, end, &len) || len > quint32(end - p)) break;
                p += len;
            } else {
                if (status & 0x80) {
                    running = status;
                    ++p;
                } else if (!running) {
                    break;
                }
                const quint8 kind = running & 0xF0;
                // Program change and channel pressure carry one data byte; the other channel
                // messages carry two.
                p += (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            }
        }
        // The file's length is that of its longest track, in ticks.
        info.totalTicks = std::max(info.totalTicks, tick);
        at = end;
    }
    // The stable sort keeps file order among changes at the same tick, and the loop below lets the
    // last of them win by replacing the segment.
    std::stable_sort(changes.begin(), changes.end(), [](auto& x, auto& y) { return x.first < y.first; });
    auto msPerTick = [&](quint32 usPerQuarter) {
        return info.smpte ? 1000.0 / info.division : usPerQuarter / 1000.0 / info.division;
    };
    // Until the first change the tempo is 500000 µs a quarter; at 480 ticks a quarter that is
    // 500000 / 1000 / 480 ≈ 1.042 ms a tick. SMPTE files skip every change and keep 1000 /
    // division ms a tick.
    info.tempos.push_back({0, 0, msPerTick(500000)});
    for (const auto& [tick, us] : changes) {
        if (info.smpte || us == 0) continue;
        const MidiFileInfo::Tempo& last = info.tempos.back();
        // Each new segment's start time goes on from the previous segment, so time stays
        // continuous across tempo changes.
        const double ms = last.msAtTick + double(tick - last.tick) * last.msPerTick;
        if (tick == last.tick) info.tempos.back() = {tick, ms, msPerTick(us)};
        else info.tempos.push_back({tick, ms, msPerTick(us)});
    }
    info.smf = b;
    info.valid = true;
    return info;
}

QString readMidiTitle(const QByteArray& bytes) {
    // The file must begin with MThd; RMID is not unwrapped here.
    if (bytes.size() <= 20 || !bytes.startsWith("MThd")) return QString();
    const quint32 headerLength = be32(bytes, 4);
    if (headerLength > quint32(bytes.size() - 16)) return QString();
    const qsizetype at = 8 + qsizetype(headerLength);
    if (bytes.mid(at, 4) != "MTrk") return QString();
    const quint32 length = be32(bytes, at + 4);
    const qsizetype start = at + 8;
    if (length > quint32(bytes.size() - start)) return QString();
    const qsizetype end = start + qsizetype(length);
    // The first 5,000 bytes of the track are searched for its name.
    const qsizetype last = std::min<qsizetype>(end, start + 5000);
    // Scans byte by byte for FF 03 (track name) or FF 01 (text) within the first 5000 bytes of the
    // first track. The first match ends the search, and it gives empty if its length runs past the
    // track.
    for (qsizetype p = start; p + 2 < last; ++p) {
        if (quint8(bytes[p]) != 0xFF || (bytes[p + 1] != 3 && bytes[p + 1] != 1)) continue;
        qsizetype q = p + 2;
        quint32 len;
        if (!readVlq(bytes, q, end, &len) || len > quint32(end - q)) return QString();
        return decodeCp932(bytes.mid(q, qsizetype(len)));
    }
    return QString();
}

}  // namespace vks::sound

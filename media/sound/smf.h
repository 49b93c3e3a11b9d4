// Standard MIDI files read for what playback needs besides the synthesizer:
// the title, the length and the conversion between ticks and milliseconds.
#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

namespace vks::sound {

struct MidiFileInfo {
    bool valid = false;
    QByteArray smf;        // the file's MIDI data (unwrapped from RIFF-RMID)
    int division = 480;    // ticks a quarter note; SMPTE files: ticks a second (negative fields folded)
    bool smpte = false;
    qint64 totalTicks = 0;
    struct Tempo {
        qint64 tick;
        double msAtTick;
        double msPerTick;
    };
    std::vector<Tempo> tempos;  // sorted by tick, the first at tick 0

    double ticksToMs(qint64 tick) const;
    qint64 msToTicks(double ms) const;
    double lengthMs() const { return ticksToMs(totalTicks); }
};

// Reads a file's bytes; every length and offset is checked against the data.
MidiFileInfo readMidiFile(const QByteArray& bytes);

// The text of the first track-name or text event of the first track (CP932),
// empty when there is none or the file does not begin as a MIDI file.
QString readMidiTitle(const QByteArray& bytes);

}  // namespace vks::sound

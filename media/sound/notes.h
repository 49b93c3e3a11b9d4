// Music written as text (演奏): note names in solfège with lengths, rests,
// octaves, volume, instruments, channels, chords and groups, in several parts
// played at once. The player turns the text into MIDI messages at their time.
#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

namespace vks::sound {

struct NoteHost {
    std::function<qint64()> now;                          // milliseconds, monotonic
    std::function<bool()> pass;                           // lets events run, waits ~10 ms; false: stop
    std::function<void(quint8, quint8, quint8)> send;     // one short MIDI message
    std::function<void(const QString&)> report;           // a message for the user (the token's fault)
};

// Plays the music text (already evaluated) and returns when the longest part
// has ended or `pass` asked to stop. Every note still sounding then is turned off.
void playNotes(const QString& text, int instrument, int tempo, const NoteHost& host);

}  // namespace vks::sound

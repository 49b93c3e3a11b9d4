// A 16-bit PCM WAV file whose header is brought up to date at every flush, so
// that a run ended any way leaves a valid file (the test output of sound).
#pragma once
#include <QFile>
#include <QString>

namespace vks::sound {

class WavWriter {
public:
    WavWriter(const QString& path, int rate, int channels);
    ~WavWriter() { flush(); }
    void write(const char* bytes, qint64 size);
    void flush();

private:
    QFile file_;
    quint32 bytes_ = 0;
};

}  // namespace vks::sound

/*
 * Writes a 44-byte PCM header with zero sizes, then appends sample bytes and counts them. flush
 * patches the RIFF size (bytes + 36) at offset 4 and the data size at offset 40, then returns to
 * the end of the file.
 */
#include "media/sound/wav_writer.h"

#include <cstring>

namespace vks::sound {
namespace {

void putLe32(char* p, quint32 v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

WavWriter::WavWriter(const QString& path, int rate, int channels) : file_(path) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    // Chunk size 16 and format 1 (PCM) are set here; the sizes and the remaining fields start at
    // zero.
    char header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0};
    header[22] = char(channels);
    putLe32(header + 24, quint32(rate));
    // Byte rate is rate × channels × 2 bytes; 44100 × 2 × 2 gives 176400.
    putLe32(header + 28, quint32(rate * channels * 2));
    header[32] = char(channels * 2);
    header[34] = 16;
    memcpy(header + 36, "data", 4);
    file_.write(header, 44);
}

void WavWriter::write(const char* bytes, qint64 size) {
    // A file that failed to open turns every write into a no-op.
    if (!file_.isOpen() || size <= 0) return;
    file_.write(bytes, size);
    bytes_ += quint32(size);
}

void WavWriter::flush() {
    if (!file_.isOpen()) return;
    const qint64 end = file_.pos();
    char size[4];
    putLe32(size, bytes_ + 36);
    file_.seek(4);
    file_.write(size, 4);
    putLe32(size, bytes_);
    file_.seek(40);
    file_.write(size, 4);
    file_.seek(end);
    file_.flush();
}

}  // namespace vks::sound

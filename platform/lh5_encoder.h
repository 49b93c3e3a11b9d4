// The -lh5- method of LZH archives: LZ77 over an 8 KiB window with static
// Huffman codes per block, as every LZH reader unpacks it.
#pragma once
#include <QByteArray>

namespace vks {

// The compressed form of the data.
QByteArray encodeLh5(const QByteArray& data);

// The CRC-16 LZH archives use (polynomial 0xA001, starting at 0).
quint16 lzhCrc16(const QByteArray& data, quint16 crc = 0);

}  // namespace vks

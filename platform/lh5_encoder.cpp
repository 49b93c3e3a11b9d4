/*
 * Compresses data to -lh5- in two passes. findSymbols turns the bytes into a list of literals and
 * (length, distance) matches. encodeLh5 then cuts that list into blocks, and BlockWriter writes
 * each block with its own Huffman tables through one shared BitWriter, which packs bits most
 * significant first. makeCode builds the length-limited canonical codes that each table needs.
 * lzhCrc16 stands apart as a table-driven CRC-16.
 */
#include "platform/lh5_encoder.h"

#include <algorithm>
#include <array>
#include <queue>
#include <vector>

namespace vks {
namespace {

constexpr int kDictionaryBits = 13;
constexpr int kWindow = 1 << kDictionaryBits;  // 8 KiB
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
// Symbols 0..255 are literals and 256..509 are match lengths 3..256, which gives 256 + 256 - 3 + 1
// = 510.
constexpr int kNC = 256 + kMaxMatch - kMinMatch + 1;  // literals and lengths: 510
// T symbols 0, 1 and 2 code runs of zero lengths, and a length k is coded as k + 2; the longest
// length is 16, so the symbols run 0..18.
constexpr int kNT = 19;                               // code lengths of the NC tree
// A distance minus one is at most 8190 and needs 0..13 bits, so there are 14 bit-count symbols.
constexpr int kNP = kDictionaryBits + 1;              // position bit counts: 14
// Widths of the table headers: the C count (or a lone C symbol) takes 9 bits, T takes 5 and P
// takes 4, enough for 510, 19 and 14.
constexpr int kCBit = 9;
constexpr int kTBit = 5;
constexpr int kPBit = 4;
constexpr int kMaxCodeLength = 16;
// Written as a 16-bit count at the head of each block, so it must stay below 65536.
constexpr int kBlockSymbols = 32768;
constexpr int kHashBits = 15;
// Limits the candidates tried per position, which bounds the time spent on repetitive data at the
// price of sometimes missing a longer match.
constexpr int kMaxChain = 48;

class BitWriter {
public:
    // Appends the low `bits` bits of value, highest first; put(3, 5) appends 1, 0, 1.
    void put(int bits, unsigned value) {
        for (int i = bits - 1; i >= 0; --i) {
            current_ = (current_ << 1) | ((value >> i) & 1u);
            if (++filled_ == 8) {
                out_.append(char(current_));
                current_ = 0;
                filled_ = 0;
            }
        }
    }
    QByteArray finish() {
        // Pads the last partial byte with zero bits on its low side.
        if (filled_) out_.append(char(current_ << (8 - filled_)));
        filled_ = 0;
        current_ = 0;
        return out_;
    }

private:
    QByteArray out_;
    unsigned current_ = 0;
    int filled_ = 0;
};

// Code lengths (at most 16 bits, a complete code) for the frequencies, and the
// codes that go with them. Returns the one symbol used when fewer than two are.
int makeCode(const std::vector<unsigned>& freq, std::vector<int>& length, std::vector<unsigned>& code) {
    const int n = int(freq.size());
    length.assign(n, 0);
    code.assign(n, 0);
    std::vector<int> used;
    for (int i = 0; i < n; ++i) {
        if (freq[i]) used.push_back(i);
    }
    // With fewer than two symbols used no code is built and all lengths stay 0. The caller writes
    // the lone symbol itself, and 0 stands in when no symbol is used at all.
    if (used.size() < 2) return used.empty() ? 0 : used[0];
    // Huffman depths.
    struct Node {
        unsigned long long weight;
        int index;
    };
    const auto heavier = [](const Node& a, const Node& b) {
        // Ties are broken by index, so equal input always gives the same tree and the same output.
        return a.weight != b.weight ? a.weight > b.weight : a.index > b.index;
    };
    std::priority_queue<Node, std::vector<Node>, decltype(heavier)> queue(heavier);
    // Leaves are 0..n-1 and inner nodes are numbered from n upward; there are at most n-1 inner
    // nodes, so 2n entries are enough.
    std::vector<int> parent(2 * n, -1);
    for (int s : used) queue.push({freq[s], s});
    int next = n;
    while (queue.size() > 1) {
        const Node a = queue.top();
        queue.pop();
        const Node b = queue.top();
        queue.pop();
        parent[a.index] = parent[b.index] = next;
        queue.push({a.weight + b.weight, next++});
    }
    std::array<int, 64> count{};
    for (int s : used) {
        int depth = 0;
        for (int p = s; parent[p] >= 0; p = parent[p]) ++depth;
        ++count[std::min(depth, 63)];
    }
    // Deeper codes move up to 16 bits, then the code is made complete again.
    for (int d = kMaxCodeLength + 1; d < 64; ++d) {
        count[kMaxCodeLength] += count[d];
        count[d] = 0;
    }
    unsigned long total = 0;
    for (int d = 1; d <= kMaxCodeLength; ++d) total += (unsigned long)count[d] << (kMaxCodeLength - d);
    // Each round drops one 16-bit leaf (one unit) and turns a leaf at depth d into two at d+1 (no
    // change in units), so total falls by exactly one and the symbol count stays the same; a total
    // of 2^16 + 3 takes three rounds.
    while (total > (1ul << kMaxCodeLength)) {
        --count[kMaxCodeLength];
        for (int d = kMaxCodeLength - 1; d > 0; --d) {
            if (count[d]) {
                --count[d];
                count[d + 1] += 2;
                break;
            }
        }
        --total;
    }
    // The most frequent symbols take the shortest codes.
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return freq[a] > freq[b]; });
    size_t at = 0;
    for (int d = 1; d <= kMaxCodeLength; ++d) {
        for (int k = 0; k < count[d]; ++k) length[used[at++]] = d;
    }
    // Canonical codes: shorter codes first, symbols in order within a length.
    std::array<unsigned, kMaxCodeLength + 2> start{};
    std::array<int, kMaxCodeLength + 1> perLength{};
    for (int i = 0; i < n; ++i) ++perLength[length[i]];
    perLength[0] = 0;
    // start[d] is the first code of length d: the codes of length d-1 continue it, shifted left
    // one bit. For lengths {1, 2, 2} this gives 0, 10 and 11.
    for (int d = 1; d <= kMaxCodeLength; ++d) start[d + 1] = (start[d] + perLength[d]) << 1;
    for (int i = 0; i < n; ++i) {
        if (length[i]) code[i] = start[length[i]]++;
    }
    // -1 tells the caller that a real code was built.
    return -1;
}

struct Symbol {
    quint16 c;    // literal, or 256 + length - 3
    quint16 pos;  // distance - 1, for lengths
};

class BlockWriter {
public:
    explicit BlockWriter(BitWriter& out) : out_(out) {}

    void write(const std::vector<Symbol>& symbols) {
        // C counts literals and lengths; P counts the bit counts of distance minus one.
        std::vector<unsigned> cFreq(kNC, 0), pFreq(kNP, 0);
        for (const Symbol& s : symbols) {
            ++cFreq[s.c];
            if (s.c >= 256) ++pFreq[bitCount(s.pos)];
        }
        out_.put(16, unsigned(symbols.size()));
        const int cOnly = makeCode(cFreq, cLen_, cCode_);
        // A real C code: its lengths are themselves Huffman-coded with the T tree, and the T
        // lengths are written first.
        if (cOnly < 0) {
            std::vector<unsigned> tFreq(kNT, 0);
            countTFreq(tFreq);
            const int tOnly = makeCode(tFreq, ptLen_, ptCode_);
            if (tOnly < 0) {
                // special = 3: after the third T length comes a 2-bit count of zero lengths at
                // indexes 3..5, and those entries are skipped.
                writePtLen(kNT, kTBit, 3);
            } else {
                // A T tree with one symbol is written as a count of 0 and then that symbol; the C
                // lengths then spend no bits on T codes.
                out_.put(kTBit, 0);
                out_.put(kTBit, unsigned(tOnly));
            }
            writeCLen(tOnly);
        } else {
            // A C tree with one symbol is written as an empty T table, then a C count of 0 and the
            // symbol; the data that follows holds no C codes.
            out_.put(kTBit, 0);
            out_.put(kTBit, 0);
            out_.put(kCBit, 0);
            out_.put(kCBit, unsigned(cOnly));
        }
        // ptLen_ and ptCode_ are reused here, so writeCLen must have finished with the T code
        // before this call.
        const int pOnly = makeCode(pFreq, ptLen_, ptCode_);
        if (pOnly < 0) {
            // P lengths take no zero-run escape, hence -1.
            writePtLen(kNP, kPBit, -1);
        } else {
            out_.put(kPBit, 0);
            out_.put(kPBit, unsigned(pOnly));
        }
        for (const Symbol& s : symbols) {
            if (cOnly < 0) out_.put(cLen_[s.c], cCode_[s.c]);
            if (s.c < 256) continue;
            const int bits = bitCount(s.pos);
            if (pOnly < 0) out_.put(ptLen_[bits], ptCode_[bits]);
            // A distance is written as its bit-count code and then the bits below its top bit,
            // which is implied. For pos 5 (101b) that is bit count 3 and then the two bits 01; pos
            // 0 and 1 need no extra bits.
            if (bits > 1) out_.put(bits - 1, s.pos & ((1u << (bits - 1)) - 1));
        }
    }

private:
    // The position of the highest set bit: 0 gives 0, 1 gives 1 and 5 gives 3.
    static int bitCount(unsigned v) {
        int c = 0;
        while (v) {
            v >>= 1;
            ++c;
        }
        return c;
    }

    // Trailing unused symbols are not written; the count tells the reader where the lengths stop.
    int cLenCount() const {
        int n = kNC;
        while (n > 0 && cLen_[n - 1] == 0) --n;
        return n;
    }

    // Must make exactly the run choices writeCLen makes, so that the T tree has a code for every T
    // symbol writeCLen writes.
    void countTFreq(std::vector<unsigned>& tFreq) const {
        const int n = cLenCount();
        for (int i = 0; i < n;) {
            const int k = cLen_[i++];
            if (k) {
                ++tFreq[k + 2];
                continue;
            }
            int zeros = 1;
            while (i < n && cLen_[i] == 0) ++i, ++zeros;
            // Runs of zeros: 1 or 2 are that many 0 symbols, 3..18 are symbol 1 with 4 bits, 19 is
            // a 0 followed by an 18-run, and 20 or more is symbol 2 with 9 bits holding the run
            // minus 20.
            if (zeros <= 2) tFreq[0] += zeros;
            else if (zeros <= 18) ++tFreq[1];
            else if (zeros == 19) ++tFreq[0], ++tFreq[1];
            else ++tFreq[2];
        }
    }

    void writePtLen(int n, int nbit, int special) {
        while (n > 0 && ptLen_[n - 1] == 0) --n;
        out_.put(nbit, unsigned(n));
        for (int i = 0; i < n;) {
            const int k = ptLen_[i++];
            // Lengths up to 6 take 3 bits; longer ones take k-3 bits of ones ending in a zero, so
            // 7 is 1110 and 8 is 11110.
            if (k <= 6) out_.put(3, unsigned(k));
            else out_.put(k - 3, (1u << (k - 3)) - 2);
            if (i == special) {
                while (i < 6 && ptLen_[i] == 0) ++i;
                // i - 3 zero lengths were skipped, a value from 0 to 3.
                out_.put(2, unsigned(i - 3) & 3);
            }
        }
    }

    // Code lengths of the NC tree, themselves coded with the T tree (or, when
    // that tree has one symbol only, with no bits at all).
    void writeCLen(int tOnly) {
        const auto putT = [&](int t) {
            if (tOnly < 0) out_.put(ptLen_[t], ptCode_[t]);
        };
        const int n = cLenCount();
        out_.put(kCBit, unsigned(n));
        for (int i = 0; i < n;) {
            const int k = cLen_[i++];
            if (k) {
                putT(k + 2);
                continue;
            }
            int zeros = 1;
            while (i < n && cLen_[i] == 0) ++i, ++zeros;
            if (zeros <= 2) {
                for (int j = 0; j < zeros; ++j) putT(0);
            } else if (zeros <= 18) {
                putT(1);
                out_.put(4, unsigned(zeros - 3));
            } else if (zeros == 19) {
                putT(0);
                putT(1);
                out_.put(4, 15);
            } else {
                putT(2);
                out_.put(kCBit, unsigned(zeros - 20));
            }
        }
    }

    BitWriter& out_;
    std::vector<int> cLen_, ptLen_;
    std::vector<unsigned> cCode_, ptCode_;
};

// Greedy LZ77 with hash chains over the window.
std::vector<Symbol> findSymbols(const QByteArray& data) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData());
    const int n = int(data.size());
    std::vector<Symbol> symbols;
    symbols.reserve(size_t(n / 2) + 16);
    // head holds the newest position for each 3-byte hash, and prev links each position to the
    // older one with the same hash. max(n, 1) keeps prev from being empty when the input is.
    std::vector<int> head(1 << kHashBits, -1), prev(size_t(std::max(n, 1)), -1);
    const auto hashAt = [&](int i) {
        return ((unsigned(p[i]) << 10) ^ (unsigned(p[i + 1]) << 5) ^ unsigned(p[i + 2])) & ((1u << kHashBits) - 1);
    };
    const auto insert = [&](int i) {
        // The last two positions have no full 3 bytes to hash and never enter the chains.
        if (i + kMinMatch > n) return;
        const unsigned h = hashAt(i);
        prev[size_t(i)] = head[h];
        head[h] = i;
    };
    for (int i = 0; i < n;) {
        int bestLength = 0, bestDistance = 0;
        if (i + kMinMatch <= n) {
            const int limit = std::min(kMaxMatch, n - i);
            int chain = kMaxChain;
            // Candidates are walked newest first, only while the distance stays within 8191, and
            // for at most 48 steps.
            for (int j = head[hashAt(i)]; j >= 0 && i - j <= kWindow - 1 && chain-- > 0; j = prev[size_t(j)]) {
                // A candidate that differs at offset bestLength can match at most bestLength
                // bytes, so it cannot beat the current best.
                if (p[j + bestLength] != p[i + bestLength]) continue;
                int length = 0;
                while (length < limit && p[j + length] == p[i + length]) ++length;
                if (length > bestLength) {
                    bestLength = length;
                    bestDistance = i - j;
                    if (length == limit) break;
                }
            }
        }
        if (bestLength >= kMinMatch) {
            // For example, length 5 at distance 100 gives c = 258 and pos = 99.
            symbols.push_back({quint16(256 + bestLength - kMinMatch), quint16(bestDistance - 1)});
            // Every position inside the match enters the chains, so that later searches can find
            // it.
            for (int k = 0; k < bestLength; ++k) insert(i + k);
            i += bestLength;
        } else {
            symbols.push_back({quint16(p[i]), 0});
            insert(i);
            ++i;
        }
    }
    return symbols;
}

}  // namespace

QByteArray encodeLh5(const QByteArray& data) {
    const std::vector<Symbol> symbols = findSymbols(data);
    BitWriter out;
    BlockWriter blocks(out);
    // Blocks are cut after matching, so matches may reach back across block boundaries. The bit
    // stream runs on between blocks without padding, and empty data gives no blocks and an empty
    // result.
    for (size_t at = 0; at < symbols.size(); at += kBlockSymbols) {
        const size_t end = std::min(symbols.size(), at + kBlockSymbols);
        blocks.write(std::vector<Symbol>(symbols.begin() + long(at), symbols.begin() + long(end)));
    }
    return out.finish();
}

quint16 lzhCrc16(const QByteArray& data, quint16 crc) {
    // The reflected CRC of each byte value, built once on first use.
    static const std::array<quint16, 256> table = [] {
        std::array<quint16, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
            t[i] = quint16(c);
        }
        return t;
    }();
    // Updates one byte at a time, low byte first; passing an earlier result as crc continues the
    // sum over more data.
    for (char ch : data) crc = quint16(table[(crc ^ quint8(ch)) & 0xFF] ^ (crc >> 8));
    return crc;
}

}  // namespace vks

// Where block loops start and end among the program's lines.
#pragma once
#include <QString>

namespace vks {

class VKS;

// A line that starts a block loop: it names 繰り返 without 終わり, and is neither a
// one-line loop (「body」を…繰り返す), nor a condition, nor 繰り返しから抜ける.
bool isLoopStart(const QString& line);
// The matching end marker of a block loop whose body starts at `first`, or -1;
// *stop is where the search stopped (an exact "終わり" or the last line).
int findLoopEnd(VKS& e, int first, int* stop);

}  // namespace vks

// Conditions: the もし statement, its block walk and the pre-scan of blocks.
#pragma once
#include <QString>

#include "language/completion.h"

namespace vks {

class VKS;

// Runs the もし statement in the engine's record, with its block.
Completion runIf(VKS& engine);

// The block pre-scan: fills the engine's blockDepth and blockInside.
void scanAllBlocks(VKS& engine);

// Decides one condition ("Ａ＝５", "Ｘが　\"数字\"" ...). kind 0 looks for an
// operator; 2..5 come from the comparison words より上, より下, 以上, 以下.
bool evalCondition(VKS& engine, int kind, const QString& text);

// "もし終わり", "他なら", "他でもし…" reached outside a block.
bool isStrayBlockLine(const QString& verb);

}  // namespace vks

// Running a text as a program inside the running one (実行, 日本語処理): the
// outer program's lines, line counters and include map are kept and put back
// afterwards, and its blocks and procedures are scanned again.
#pragma once
#include <QString>

namespace vks {

class VKS;

// Runs `program` nested. `what` names it in the report made when the nesting
// is too deep (a program that runs itself without end); that report stops the run.
void runNestedProgram(VKS& e, const QString& program, const QString& what);

}  // namespace vks

// Bit operations on 32-bit signed whole numbers: 論理和, 論理包含, 排他的論理和,
// 論理等価, 論理積. An operand outside 32 bits gives no result.
#include "engine/vks.h"
#include "functions/numeric_args.h"

namespace vks {
namespace {

template <typename Op>
void bitOperation(Call& c, Op op) {
    const QStringList args = functionArgs(c);
    const auto a = wholeNumber(args.value(0), 32);
    const auto b = wholeNumber(args.value(1), 32);
    if (!a || !b) return;
    c.result = QString::number(qint32(op(quint32(qint32(*a)), quint32(qint32(*b)))));
}

void functionOr(Call& c) { bitOperation(c, [](quint32 a, quint32 b) { return a | b; }); }
void functionImplication(Call& c) { bitOperation(c, [](quint32 a, quint32 b) { return ~a | b; }); }
void functionXor(Call& c) { bitOperation(c, [](quint32 a, quint32 b) { return a ^ b; }); }
void functionEquivalence(Call& c) { bitOperation(c, [](quint32 a, quint32 b) { return ~(a ^ b); }); }
void functionAnd(Call& c) { bitOperation(c, [](quint32 a, quint32 b) { return a & b; }); }

VKS_FUNCTION(316, functionOr);
VKS_FUNCTION(317, functionImplication);
VKS_FUNCTION(318, functionXor);
VKS_FUNCTION(319, functionEquivalence);
VKS_FUNCTION(320, functionAnd);

}  // namespace
}  // namespace vks

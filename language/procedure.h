// A procedure of the program (手順): its name, parameters and where its body
// starts; the engine finds procedures by folded name.
#pragma once
#include <QList>
#include <QString>
#include <memory>

namespace vks {

struct NameRef;
struct CompiledBody;

struct ProcedureParam {
    QString name;
    QString key;       // the name folded
    QString particle;  // "に" is read as "へ"
    QString text;      // as written, for the report when it has no "］"
    bool valid = false;  // false: no "］", the text is reported at each call
    std::shared_ptr<const NameRef> ref;  // the name, when valid
};

struct Procedure {
    QString name;
    QString params;   // "［A］を,［B］へ"; empty when none
    int firstLine = 0;  // index of the first body line
    QList<ProcedureParam> paramList;  // params, read
    // The body in compiled form once it was tried (null: the lines are walked).
    mutable std::shared_ptr<const CompiledBody> compiled;
    mutable bool compileTried = false;
};

}  // namespace vks

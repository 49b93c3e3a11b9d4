// Plans: what the engine learns from a statement or value text by reading the
// text alone, kept per text so that a statement run again (in a loop, in a
// procedure) is not read again. A plan never holds anything that depends on
// the run: variables, procedures and objects are looked up when it is used.
#pragma once
#include <QHash>
#include <QString>
#include <memory>

#include "language/statement.h"
#include "language/verb_tables.h"

namespace vks {

struct StatementPlan {
    enum class Kind : unsigned char { Nothing, Chain, Condition, Command, Assignment };
    Kind kind = Kind::Nothing;
    QString text;           // comment cut, trimmed: what the statement runner works on
    QString before, after;  // a chain "A。B": the two statements
    Statement record;       // the parse, copied into the engine's record when run
    const VerbEntry* setting = nullptr;  // an assignment to a setting item
    bool propertyTarget = false;         // an assignment whose target may be a property
    bool toHost = false;                 // a statement addressed to the host
};

StatementPlan buildStatementPlan(const QString& statement);

// A cache of plans by text. It forgets everything when it grows past its limit,
// so texts made while a script runs cannot fill the memory.
template <typename Plan>
class PlanCache {
public:
    template <typename Build>
    std::shared_ptr<const Plan> get(const QString& text, Build build) {
        auto it = map_.constFind(text);
        if (it != map_.constEnd()) return *it;
        if (map_.size() >= kLimit) map_.clear();
        auto plan = std::make_shared<const Plan>(build(text));
        map_.insert(text, plan);
        return plan;
    }
    void clear() { map_.clear(); }

private:
    static constexpr qsizetype kLimit = 20000;
    QHash<QString, std::shared_ptr<const Plan>> map_;
};

}  // namespace vks

// The record of the statement being run, and the parser that fills it.
#pragma once
#include <QString>
#include <QStringList>
#include <initializer_list>

namespace vks {

class VKS;

// Encloses the particles that have been recognised in Statement::text.
inline constexpr QChar kMarker = QChar(3);

struct Statement {
    QString text;   // with markers around recognised particles
    QString verb;   // the verb, or the target of an assignment
    QString arg1;   // in front of "を"; the value text of an assignment
    QString arg2;   // in front of "へ" or "に"
    QString arg3;   // a slot for a particle a handler asks for
    QStringList parts;
    QString source; // the statement as written ("に" not yet turned into "へ")

    // The statement as the script wrote it (for messages).
    QString plainText() const;
};

enum class ParseResult { Command = 0, Assignment = 1, Done = -1 };

// What a statement text is, by its text alone.
enum class StatementForm { Command, Assignment, Condition };

// Fills `st` from one statement text (comment cut, trimmed) and nothing else:
// the result depends on the text only, so it may be kept and copied back.
StatementForm parseStatementText(const QString& text, Statement& st);
// After an assignment was parsed into the engine's record: when its target is an
// object's property, writes the property and answers true.
bool finishPropertyAssignment(VKS& engine);

// Fills `st` from one statement text (comment cut, trimmed). Conditions and
// object property assignments are carried out here (result Done).
ParseResult parseStatement(VKS& engine, const QString& text);

// For each slot (holding a particle such as "で"), puts back the argument in
// front of that particle, or empty text. Refreshes text, parts, arg1, arg2, verb.
void extractArgs(Statement& st, std::initializer_list<QString*> argSlots);
QString extractArg(Statement& st, const QString& particle);

// List form: particles separated by "、" "," "，"; answers joined with ",".
QString extractArgsList(Statement& st, const QString& particles);

// Trims a whole program line: half-width and full-width spaces (indentation).
QString trimLine(const QString& s);
// Trims half-width spaces only.
QString trimSpaces(const QString& s);
QStringView trimSpaces(QStringView s);

}  // namespace vks

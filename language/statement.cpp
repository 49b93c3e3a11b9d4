/*
 * Turns one statement text into the Statement record. parseStatementText sorts it into a
 * condition, a command or an assignment. For commands it marks particles with kMarker and calls
 * extractArgs, which splits the text at the markers and takes each argument from the part before
 * its particle. Results are kept per thread, keyed by text and particle list, and copied back when
 * the same pair repeats. parseStatement then runs conditions and property assignments itself.
 */
#include "language/statement.h"

#include "engine/vks.h"
#include "language/brackets.h"
#include "language/lists.h"

#include <QHash>
#include <vector>

namespace vks {

QStringView trimSpaces(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ') ++b;
    while (e > b && s[e - 1] == u' ') --e;
    return s.mid(b, e - b);
}

QString trimSpaces(const QString& s) {
    // Gives back s itself when neither end is a space, so the common case makes no copy.
    if (s.isEmpty() || (s.front() != u' ' && s.back() != u' ')) return s;
    return trimSpaces(QStringView(s)).toString();
}

QString trimLine(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'　')) ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'　')) --e;
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

QString Statement::plainText() const {
    // source, which parseStatementText sets, is preferred; otherwise the markers are removed from
    // text.
    if (!source.isEmpty()) return source;
    QString t = text;
    t.remove(kMarker);
    return t;
}

namespace {

// Last occurrence of `particle` outside brackets and not already enclosed.
qsizetype findParticle(const QString& text, QStringView particle) {
    std::vector<bool> inside;
    bool mapped = false;
    qsizetype i = text.lastIndexOf(particle);
    while (i >= 0) {
        const qsizetype after = i + particle.size();
        // An occurrence already followed by kMarker was marked by an earlier pass and is passed
        // over.
        const bool enclosed = after < text.size() && text[after] == kMarker;
        if (!enclosed) {
            if (!mapped) {
                bracketMap(text, kAllBrackets, inside);
                mapped = true;
            }
            if (!inside[i]) return i;
        }
        // Stopping at 0 matters: lastIndexOf with a negative start counts from the end and would
        // search the text again.
        if (i == 0) break;
        i = text.lastIndexOf(particle, i - 1);
    }
    return -1;
}

// What extractArgs made of one statement text with one list of particles: it
// depends on those alone, so a statement run again (in a loop) is not cut again.
struct ExtractedArgs {
    QStringList particles;
    QString text;
    QStringList parts;
    QStringList answers;  // by slot
    bool hasArg1 = false, hasArg2 = false;
    QString arg1, arg2;
};

class ExtractedArgsMemo {
public:
    const ExtractedArgs* find(const QString& text, std::initializer_list<QString*> argSlots) const {
        auto it = byText_.constFind(text);
        if (it == byText_.constEnd()) return nullptr;
        for (const ExtractedArgs& x : *it) {
            // A hit needs the same particles in the same order. The slots still hold their
            // particles at this point.
            if (x.particles.size() != qsizetype(argSlots.size())) continue;
            qsizetype k = 0;
            for (const QString* slot : argSlots) {
                if (*slot != x.particles[k]) break;
                ++k;
            }
            if (k == x.particles.size()) return &x;
        }
        return nullptr;
    }
    void keep(const QString& text, ExtractedArgs x) {
        if (text.size() > kLongestText) return;
        // count_ grows by one per stored result, so a text with several particle lists counts
        // several times. At the limit everything is dropped at once.
        if (count_ >= kLimit) {
            byText_.clear();
            count_ = 0;
        }
        byText_[text].push_back(std::move(x));
        ++count_;
    }

private:
    static constexpr qsizetype kLimit = 4096;  // texts kept; then all are dropped
    static constexpr qsizetype kLongestText = 1000;  // longer statements are cut each time
    QHash<QString, std::vector<ExtractedArgs>> byText_;
    qsizetype count_ = 0;
};

ExtractedArgsMemo& extractedArgs() {
    thread_local ExtractedArgsMemo memo;
    return memo;
}

void loadExtracted(Statement& st, const ExtractedArgs& x, std::initializer_list<QString*> argSlots) {
    st.text = x.text;
    st.parts = x.parts;
    qsizetype k = 0;
    for (QString* slot : argSlots) *slot = x.answers[k++];
    // arg1 and arg2 are replaced only when the stored run set them, so the caller's values stay
    // otherwise, as they did in that run.
    if (x.hasArg1) st.arg1 = x.arg1;
    if (x.hasArg2) st.arg2 = x.arg2;
    st.verb = st.parts.isEmpty() ? QString() : st.parts.back();
}

}  // namespace

void extractArgs(Statement& st, std::initializer_list<QString*> argSlots) {
    ExtractedArgsMemo& memo = extractedArgs();
    if (const ExtractedArgs* known = memo.find(st.text, argSlots)) {
        loadExtracted(st, *known, argSlots);
        return;
    }
    // The incoming text is the memo key, because st.text is rewritten below.
    const QString original = st.text;
    QStringList particles;
    particles.reserve(int(argSlots.size()));
    // Slots hold their particles on entry and are emptied, so a particle that is never found
    // answers empty text.
    for (QString* slot : argSlots) {
        particles.append(*slot);
        slot->clear();
    }
    // Example: for AをBへ送る, where parseStatementText has already marked へ, marking を gives the
    // parts A, を, B, へ, 送る. The を slot and arg1 then get A, arg2 gets B and the verb is 送る.
    for (const QString& particle : particles) {
        if (particle.isEmpty()) continue;
        const qsizetype i = findParticle(st.text, particle);
        if (i < 0) continue;
        st.text = st.text.left(i) + kMarker + particle + kMarker + st.text.mid(i + particle.size());
    }
    // "Aを、Bへ": a comma right after a marker belongs to the particle.
    for (qsizetype i = st.text.indexOf(kMarker); i >= 0; i = st.text.indexOf(kMarker, i + 1)) {
        while (i + 1 < st.text.size() && st.text[i + 1] == u'、') st.text.remove(i + 1, 1);
    }
    st.parts = splitAt(st.text, kMarker);
    ExtractedArgs x;
    int k = 0;
    for (QString* slot : argSlots) {
        const QString& particle = particles[k++];
        // When the particle appears as several parts, the part in front of the last one wins.
        for (qsizetype p = 1; p < st.parts.size(); ++p) {
            if (st.parts[p] == particle) *slot = trimSpaces(st.parts[p - 1]);
        }
        x.answers.append(*slot);
    }
    // arg1 and arg2 are set from any を, へ or に part, whichever particles were asked for. Here too
    // the last one wins.
    for (qsizetype p = 1; p < st.parts.size(); ++p) {
        const QString& part = st.parts[p];
        if (part == u"を") {
            st.arg1 = trimSpaces(st.parts[p - 1]);
            x.hasArg1 = true;
        } else if (part == u"へ" || part == u"に") {
            st.arg2 = trimSpaces(st.parts[p - 1]);
            x.hasArg2 = true;
        }
    }
    st.verb = st.parts.isEmpty() ? QString() : st.parts.back();
    x.particles = std::move(particles);
    x.text = st.text;
    x.parts = st.parts;
    x.arg1 = st.arg1;
    x.arg2 = st.arg2;
    memo.keep(original, std::move(x));
}

QString extractArg(Statement& st, const QString& particle) {
    QString slot = particle;
    extractArgs(st, {&slot});
    return slot;
}

QString extractArgsList(Statement& st, const QString& particles) {
    QString list = particles;
    // 、 and the full-width comma become ','; so で、を gives the particles で and を.
    list.replace(u'、', u',').replace(u'，', u',');
    const QStringList marks = list.split(u',');
    // Every particle is marked first, then each takes the part in front of it: an
    // earlier particle's argument ends where a later one begins.
    for (const QString& p : marks) extractArg(st, p);
    // Answers keep the particles' order, and a missing particle leaves an empty field: for で、を on
    // AをBへ送る the result is ",A".
    QStringList answers;
    for (const QString& p : marks) {
        QString answer;
        for (qsizetype k = 1; k < st.parts.size(); ++k) {
            if (st.parts[k] == p) answer = trimSpaces(st.parts[k - 1]);
        }
        answers.append(answer);
    }
    return answers.join(u',');
}

namespace {

bool startsCondition(const QString& t) {
    return t.startsWith(u"もし　") || t.startsWith(u"もし ") || t.startsWith(u"もし、");
}

// 1-based position where the value of an assignment starts; 0 when there is no mark.
qsizetype assignmentMark(const QString& text, qsizetype* markPos) {
    std::vector<bool> inside;
    bracketMap(text, kAllBrackets, inside);
    for (qsizetype i = text.indexOf(u'は'); i >= 0; i = text.indexOf(u'は', i + 1)) {
        if (i + 1 >= text.size()) break;
        const QChar next = text[i + 1];
        if ((next == u'、' || next == u' ' || next == u'　') && !inside[i]) {
            *markPos = i;
            return i + 3;
        }
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if ((c == u'=' || c == u'＝') && !inside[i]) {
            *markPos = i;
            return i + 2;
        }
    }
    return 0;
}

}  // namespace

StatementForm parseStatementText(const QString& text, Statement& st) {
    st.source = text;
    if (startsCondition(text)) {
        st.verb = QStringLiteral("もし");
        st.arg1 = text.mid(3);
        st.arg2.clear();
        st.arg3.clear();
        st.text = text;
        st.parts = QStringList{text};
        return StatementForm::Condition;
    }
    qsizetype markPos = -1;
    const qsizetype valueStart = assignmentMark(text, &markPos);
    const qsizetype wo = findLastOutside(text, u"を");
    st.text = text;
    // A を outside brackets makes the text a command even when an assignment mark exists.
    // findLastOutside positions count from 1, and 0 means none.
    if (valueStart == 0 || wo > 0) {
        qsizetype he = findLastOutside(text, u"へ");
        if (he > 0) {
            st.text = text.left(he - 1) + kMarker + u'へ' + kMarker + text.mid(he);
        } else {
            // Without a へ, the last に is marked as へ, so arg2 covers both; source keeps the に as
            // written.
            const qsizetype ni = findLastOutside(text, u"に");
            if (ni > 0) st.text = text.left(ni - 1) + kMarker + u'へ' + kMarker + text.mid(ni);
        }
        st.arg1.clear();
        st.arg2.clear();
        st.arg3.clear();
        QString slot = QStringLiteral("を");
        extractArgs(st, {&slot});
        if (st.parts.size() == 1) {
            qsizetype sp = text.indexOf(u'　');
            if (sp < 0) sp = text.indexOf(u' ');
            if (sp >= 0) {
                st.verb = text.left(sp);
                st.arg1 = text.mid(sp + 1);
            } else {
                st.verb = text;
            }
        } else if (!st.arg2.isEmpty() && st.parts.size() == 3 && st.parts[1] == u"へ" &&
                   (text.contains(u"へ　") || text.contains(u"へ "))) {
            st.verb = st.parts[0] + u'へ';
            st.arg1 = trimSpaces(st.parts[2]);
            return StatementForm::Command;
        }
        st.verb = trimSpaces(st.verb);
        return StatementForm::Command;
    }
    // In an assignment, verb is the target before the mark and arg1 is the value. text stays
    // unmarked and parts holds the whole text.
    st.verb = trimSpaces(text.left(markPos));
    st.arg1 = trimSpaces(text.mid(valueStart - 1));
    st.arg2.clear();
    st.arg3.clear();
    st.parts = QStringList{text};
    return StatementForm::Assignment;
}

bool finishPropertyAssignment(VKS& engine) {
    const Statement& st = engine.stmt;
    // Only targets containing の can be properties. Answering false leaves the statement an
    // ordinary assignment for the caller.
    if (!st.verb.contains(u'の')) return false;
    // 呼び出し元のX は Y hands the value to the host; nothing is asked of it first.
    if (st.verb.startsWith(u"呼び出し元の")) {
        engine.writeProperty(st.verb, st.arg1);
        return true;
    }
    // When readProperty answers false, the target is not taken as a property and nothing is
    // written.
    if (!engine.readProperty(st.verb, true)) return false;
    engine.writeProperty(st.verb, st.arg1);
    return true;
}

ParseResult parseStatement(VKS& engine, const QString& text) {
    switch (parseStatementText(text, engine.stmt)) {
    case StatementForm::Condition:
        engine.runCondition();
        return ParseResult::Done;
    case StatementForm::Command:
        return ParseResult::Command;
    case StatementForm::Assignment:
        break;
    }
    return finishPropertyAssignment(engine) ? ParseResult::Done : ParseResult::Assignment;
}

}  // namespace vks

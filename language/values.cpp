// Evaluating argument texts: concatenation, quoting, embedding, arithmetic,
// variables and array elements, functions, object properties and procedures.
#include <exception>

#include "engine/vks.h"
#include "language/brackets.h"
#include "language/lists.h"
#include "language/numbers.h"
#include "language/resources.h"

namespace vks {

namespace {

inline bool isQuoted(const QString& t) {
    return t.size() >= 2 && t.front() == u'「' && t.back() == u'」';
}

// Reads one element of the array value `v` at the indexes in `argText`.
QString readElement(VKS& e, const QString& v, const QString& argText) {
    const QStringList idx = e.splitFuncArgs(argText, true, 2);
    QString row;
    int col;
    if (idx.size() < 2) {
        const qsizetype br = v.indexOf(kCrLf);
        row = br < 0 ? v : v.left(br);
        col = toInt16(toNumber(idx.value(0)));
    } else {
        const int r = toInt16(toNumber(idx[0]));
        col = toInt16(toNumber(idx[1]));
        if (r < 0) {
            e.reportError(37, Icon::Warning);
            return QString();
        }
        if (r == 0) {
            row = v;
        } else {
            // Walk to line r without splitting the whole table.
            qsizetype start = 0;
            for (int k = 1; k < r; ++k) {
                const qsizetype br = v.indexOf(kCrLf, start);
                if (br < 0) return QString();
                start = br + 2;
            }
            const qsizetype end = v.indexOf(kCrLf, start);
            row = end < 0 ? v.mid(start) : v.mid(start, end - start);
        }
    }
    if (col < 0) {
        e.reportError(37, Icon::Warning);
        return QString();
    }
    if (col == 0) return row;
    const QStringList items = splitList(row);
    if (col > items.size()) return QString();
    return unescapeListItem(items[col - 1]);
}

}  // namespace

QString VKS::evalArg(const QString& input) {
    const QString text = trimSpaces(input);
    if (text.isEmpty() || isNumeric(text)) return text;

    // Concatenation at the first "＆" outside brackets: 「A＆B」＆C gives A＆B and C.
    if (text.contains(u'＆')) {
        const qsizetype amp = findFirstOutside(text, u"＆", kConcatBrackets);
        if (amp > 0) return evalArg(text.left(amp - 1)) + evalArg(text.mid(amp));
    }

    const bool quoted = isQuoted(text);
    const qsizetype firstOpen = text.indexOf(u'［');
    if (firstOpen >= 0 && (quoted || !insideBrackets(text, firstOpen + 1, kCallBrackets))) {
        QString t = text;
        qsizetype pos = firstOpen;
        while (pos >= 0) {
            const qsizetype close = t.indexOf(u'］', pos + 1);
            if (close < 0) break;
            const QString name = t.mid(pos + 1, close - pos - 1);
            QString value = evalArg(name);
            if (value == name) value.clear();
            t.replace(pos, close - pos + 1, value);
            pos = t.indexOf(u'［', pos + value.size());
        }
        if (quoted) return t.mid(1, t.size() - 2);
        if (t != text) return t;
    }
    if (quoted) return text.mid(1, text.size() - 2);

    if (isArithmetic(text)) return formatNumber(arithmetic(text));

    // A call NAME（ARGS）, or a plain name.
    QString t = text;
    if (t.startsWith(u'（') && t.endsWith(u'）')) t = t.mid(1, t.size() - 2);
    if (t.startsWith(u'(') && t.endsWith(u')')) t = t.mid(1, t.size() - 2);
    QString name, args;
    qsizetype open = t.indexOf(u'（');
    if (open < 0) open = t.indexOf(u'(');
    const bool endsClosed = t.endsWith(u'）') || t.endsWith(u')');
    if (open > 0 && endsClosed) {
        name = t.left(open);
        args = t.mid(open + 1, t.size() - open - 2);
    } else if (open == 0 && endsClosed) {
        name = t.mid(1, t.size() - 2);
    } else {
        name = t;
    }

    // NAME（ARGS） of a procedure calls it even while a variable of that name exists
    // (a procedure's result variable would otherwise hide its own recursive calls).
    const bool procedureCall = !args.isEmpty() && procedures.contains(foldKey(name));
    if (Variable* var = procedureCall ? nullptr : locals.find(name); !procedureCall && (var || (var = globals.find(name)))) {
        if (args.isEmpty()) return var->value;
        const QString value = var->value;
        return readElement(*this, value, args);
    }
    if (!tableWords.isEmpty()) {
        auto it = tableWords.constFind(name);
        if (it != tableWords.constEnd()) return *it;
    }
    functionArgText = args;
    const QString fn = callFunction(name);
    if (fn != kNo) return fn;
    const QString prop = readProperty(text, true);
    if (prop != kNo) return prop;

    // A procedure called as a value returns what it assigns to its own name.
    if (procedures.contains(foldKey(name))) {
        QStringList argValues;
        if (!args.isEmpty()) {
            argValues = splitFuncArgs(args, true);
            QStringList escaped;
            for (const QString& a : argValues) escaped.append(escapeListItem(a));
            setVariable(name, argValues.size() == 1 ? argValues[0] : escaped.join(u','));
            resultText = args;
        }
        valueCallArgs = &argValues;
        runProcedure(name);
        valueCallArgs = nullptr;
        const QString value = getVariable(name);
        deleteVariable(name);
        return value == kNo ? QString() : value;
    }
    if (!args.isEmpty()) reportError(6, Icon::Information, name);
    return t;
}

double VKS::evalNumber(const QString& text) { return toNumber(evalArg(text)); }

QString VKS::getVariable(const QString& name) {
    if (name.isEmpty()) return kNo;
    if (Variable* v = locals.find(name)) return v->value;
    if (Variable* v = globals.find(name)) return v->value;
    return kNo;
}

void VKS::setVariable(const QString& name, const QString& value) {
    qsizetype open = name.indexOf(u'（');
    if (open < 0) open = name.indexOf(u'(');
    if (open < 0) {
        if (Variable* v = locals.find(name)) v->value = value;
        else globals.insert(name, value);
        return;
    }
    const QString varName = trimSpaces(name.left(open));
    qsizetype close = name.indexOf(u'）');
    if (close < 0) close = name.indexOf(u')');
    int first, second = 0;
    bool two = false;
    if (close < 0 || close < open) {
        reportError(23, Icon::Warning, name);
        first = 1;
    } else {
        const QStringList idx = splitFuncArgs(name.mid(open + 1, close - open - 1), true, 2);
        first = toInt16(toNumber(idx.value(0)));
        if (idx.size() >= 2) {
            two = true;
            second = toInt16(toNumber(idx[1]));
        }
    }
    QString current = getVariable(varName);
    if (current == kNo) current.clear();

    QStringList rows;
    QString row;
    int col;
    QString item;
    if (two) {
        const int r = first;
        col = second;
        item = col == 0 ? value : escapeListItem(value);
        if (col == 0) col = 1;
        if (r < 0) {
            reportError(37, Icon::Warning);
            return;
        }
        if (r == 0) return;
        rows = current.split(kCrLf);
        while (rows.size() < r) rows.append(QString());
        row = rows[r - 1];
    } else {
        col = first;
        item = escapeListItem(value);
        row = current;
    }
    if (col < 0) {
        reportError(37, Icon::Warning);
        return;
    }
    if (col == 0) return;
    QStringList items = splitList(row);
    while (items.size() < col) items.append(QString());
    items[col - 1] = item;
    row = items.join(u',');
    QString result;
    if (two) {
        rows[first - 1] = row;
        result = rows.join(kCrLf);
    } else {
        result = row;
    }
    if (Variable* v = locals.find(varName)) v->value = result;
    else globals.insert(varName, result);
}

void VKS::deleteVariable(const QString& name) { globals.remove(name); }

QStringList VKS::splitFuncArgs(const QString& text, bool evaluate, int maxSlots) {
    QStringList pieces = splitOutsideSeparators(text);
    if (pieces.size() > maxSlots) pieces.resize(maxSlots);
    if (evaluate) {
        for (QString& p : pieces) p = evalArg(p);
    }
    return pieces;
}

QString VKS::evalList(const QString& text, bool evaluate) {
    QStringList pieces = splitOutsideSeparators(text);
    if (pieces.size() == 1) return evaluate ? evalArg(pieces[0]) : pieces[0];
    for (QString& p : pieces) p = escapeListItem(evaluate ? evalArg(p) : p);
    return pieces.join(u',');
}

QString VKS::callFunction(const QString& name, bool probe) {
    const VerbEntry* e = functionTable().find(name);
    if (!e) {
        if (tableHas(205, name)) return tableValue(205, name);
        return kNo;
    }
    if (probe) return QString();
    functionResult.clear();
    if (e->handler) {
        try {
            e->handler(*this);
        } catch (const std::exception&) {
        }
    }
    QString result = std::move(functionResult);
    functionResult.clear();
    return result;
}

QString VKS::evalWithTable(int table, const QString& text) {
    QHash<QString, QString> kept = std::move(tableWords);
    tableWords.clear();
    for (const TableRow& row : tableRows(table)) tableWords.insert(row.word, row.value);
    const QString value = evalArg(text);
    tableWords = std::move(kept);
    return value;
}

}  // namespace vks

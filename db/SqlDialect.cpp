/*
 * Rewrites T-SQL statements for SQLite using a small lexer. tokens() splits the text into
 * literals, names, whitespace, plus signs and single other characters, and their texts join back
 * into the input exactly. Each pass works on those tokens, or on the spans of the literals, so
 * text inside a string literal is left alone. adapt() records the original statement through
 * StatementTrace and returns it unchanged for SQL Server. For SQLite it runs the wide-literal,
 * procedure, time-of-day and concatenation rewrites in that order; concat() covers statements the
 * program assembles itself.
 */
#include "db/SqlDialect.h"

#include "db/StatementTrace.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

struct Token
{
    enum Kind { Literal, Name, Space, Plus, Other } kind;
    QString text;
};

// Just enough of a lexer to tell string literals, names and "+" apart.
QList<Token> tokens(const QString &sql)
{
    QList<Token> out;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        qsizetype j = i + 1;
        Token::Kind kind = Token::Other;
        // An apostrophe opens a literal that runs to the closing one, so 'O''Brien' is one token.
        // A literal that never closes takes the rest of the text.
        if (c == QLatin1Char('\'')) {
            kind = Token::Literal;
            // A doubled apostrophe stays inside the literal.
            while (j < n) {
                if (sql.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && sql.at(j + 1) == QLatin1Char('\''))
                        j += 2;
                    else {
                        ++j;
                        break;
                    }
                } else {
                    ++j;
                }
            }
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('@')) {
            kind = Token::Name;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')
                             || sql.at(j) == QLatin1Char('.')))
                ++j;
        } else if (c.isSpace()) {
            kind = Token::Space;
            while (j < n && sql.at(j).isSpace())
                ++j;
        } else if (c == QLatin1Char('+')) {
            kind = Token::Plus;
        }
        // Every character lands in exactly one token, in order. The passes below rebuild or
        // measure the statement by joining token texts, and they rely on this.
        out.append({kind, sql.mid(i, j - i)});
        i = j;
    }
    return out;
}

bool isOperand(const Token &t)
{
    return t.kind == Token::Literal || t.kind == Token::Name;
}

// "a + ' ' + b" becomes "a || ' ' || b". Only chains with a string literal among their
// operands are concatenations for sure; "Max(ID) + 1" stays arithmetic.
QString concatenationToPipes(const QString &sql)
{
    QList<Token> t = tokens(sql);
    qsizetype i = 0;
    while (i < t.size()) {
        // A chain can only start at a literal or a name; "(" or a digit is skipped.
        if (!isOperand(t[i])) {
            ++i;
            continue;
        }
        QList<qsizetype> plusses;
        bool hasLiteral = t[i].kind == Token::Literal;
        qsizetype end = i;
        for (;;) {
            qsizetype k = end + 1;
            while (k < t.size() && t[k].kind == Token::Space)
                ++k;
            // For "Ime + ' ' + Prezime", the chain runs Ime, plus, ' ', plus, Prezime. A literal
            // is among the operands, so both plus signs become "||".
            if (k >= t.size() || t[k].kind != Token::Plus)
                break;
            const qsizetype plus = k++;
            while (k < t.size() && t[k].kind == Token::Space)
                ++k;
            // A plus followed by anything but a literal or a name ends the chain before that plus
            // is kept. So "x + (y)" and "x + 1" stay untouched.
            if (k >= t.size() || !isOperand(t[k]))
                break;
            plusses.append(plus);
            hasLiteral = hasLiteral || t[k].kind == Token::Literal;
            end = k;
        }
        if (hasLiteral) {
            for (qsizetype p : plusses)
                t[p].text = QStringLiteral("||");
        }
        // Scanning resumes after the chain's last operand, so that operand cannot start a second
        // chain.
        i = end + 1;
    }
    QString out;
    out.reserve(sql.size() + 8);
    for (const Token &tok : t)
        out += tok.text;
    return out;
}

// Where each string literal begins and ends.
QList<std::pair<qsizetype, qsizetype>> literalSpans(const QString &sql)
{
    // Spans are half-open [begin, end) character offsets into sql. They line up only because the
    // token texts cover sql in order.
    QList<std::pair<qsizetype, qsizetype>> spans;
    qsizetype begin = 0;
    for (const Token &t : tokens(sql)) {
        if (t.kind == Token::Literal)
            spans.append({begin, begin + t.text.size()});
        begin += t.text.size();
    }
    return spans;
}

// SQLite has no wide literals: N'...' is the plain literal there.
QString wideLiteralsToPlain(const QString &sql)
{
    const QList<Token> t = tokens(sql);
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        // The N is dropped only when the literal follows it directly; "N 'x'" keeps it. This runs
        // before the concatenation pass. Left in place, "a + N'x'" would put the name N after the
        // plus, find no literal in the chain and keep the "+".
        const bool widePrefix = t[i].kind == Token::Name && t[i].text.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0
            && i + 1 < t.size() && t[i + 1].kind == Token::Literal;
        if (!widePrefix)
            out += t[i].text;
    }
    return out;
}

// Only code is rewritten: a literal that happens to hold such text keeps it.
QString timeOfDayToStrftime(const QString &sql)
{
    // The captured expression may hold no comma or parenthesis. "CONVERT(VARCHAR(5), Vreme, 108)"
    // becomes "strftime('%H:%M', Vreme)", while a CONVERT over a function call is left as written.
    static const QRegularExpression convert(
        QStringLiteral(R"(CONVERT\s*\(\s*VARCHAR\s*\(\s*5\s*\)\s*,\s*([^,()]+?)\s*,\s*108\s*\))"),
        QRegularExpression::CaseInsensitiveOption);
    const QList<std::pair<qsizetype, qsizetype>> literals = literalSpans(sql);
    const auto insideLiteral = [&literals](qsizetype position) {
        return std::any_of(literals.begin(), literals.end(),
                           [position](const auto &span) { return position >= span.first && position < span.second; });
    };
    QString out;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = convert.globalMatch(sql);
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        // A match starting inside a literal is not copied here. The text it covers is kept because
        // the next copy starts at the old position.
        if (insideLiteral(m.capturedStart()))
            continue;
        out += QStringView(sql).mid(copied, m.capturedStart() - copied);
        out += QStringLiteral("strftime('%H:%M', ") + m.captured(1) + QLatin1Char(')');
        // copied marks how much of sql is already in out; the tail after the last rewritten match
        // is added after the loop.
        copied = m.capturedEnd();
    }
    out += QStringView(sql).mid(copied);
    return out;
}

// SQLite has no procedures; the schema gives the same result as a view.
QString procedureToView(const QString &sql)
{
    // Only a statement that is exactly this EXEC with one argument is rewritten. For
    // controllerDataCall() it gives "SELECT IDNo, status FROM viewDorvPodaciZaTerminale WHERE
    // idkontrolera = :idkontrolera ORDER BY status, IDNo", keeping the placeholder for binding.
    static const QRegularExpression call(
        QStringLiteral(R"(^\s*EXEC\s+upispodatakautblDorvPodaciZaTerminale\s+(\S+)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = call.match(sql);
    if (!m.hasMatch())
        return sql;
    return QStringLiteral("SELECT IDNo, status FROM viewDorvPodaciZaTerminale"
                          " WHERE idkontrolera = %1 ORDER BY status, IDNo")
        .arg(m.captured(1));
}

} // namespace

SqlDialect SqlDialect::of(const QSqlDatabase &db)
{
    // Only the exact driver name "QSQLITE" selects SQLite.
    return SqlDialect(db.driverName() == QLatin1String("QSQLITE") ? Sqlite : SqlServer);
}

QString SqlDialect::adapt(const QString &tsql) const
{
    // The trace gets the T-SQL form on both kinds of database, before any rewrite.
    StatementTrace::record(tsql);
    if (m_kind == SqlServer)
        return tsql;
    return concatenationToPipes(timeOfDayToStrftime(procedureToView(wideLiteralsToPlain(tsql))));
}

QString SqlDialect::concat(const QStringList &expressions) const
{
    return expressions.join(m_kind == Sqlite ? QLatin1String(" || ") : QLatin1String(" + "));
}

QString SqlDialect::controllerDataCall()
{
    return QStringLiteral("EXEC upispodatakautblDorvPodaciZaTerminale :idkontrolera");
}

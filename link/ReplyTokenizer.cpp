/*
 * Splits the byte stream of one connection into answers incrementally. scan walks each new byte
 * once, tracking the token being read, its quote and its first characters. It hands each whole
 * token to tokenEnded, which counts it against the kind of the answer's first token and calls take
 * when the count is reached. dropUsedText then trims the buffer to the first byte still needed,
 * shifting every stored offset alike while m_base keeps the total dropped.
 */
#include "link/ReplyTokenizer.h"

namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\r' || c == '\n';
}

bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// Enough of a token's first characters to tell a known kind from a longer word.
constexpr qsizetype KindChars = 3;

} // namespace

QStringList TokenizeReply(const QString &text)
{
    QStringList result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        // toLatin1 gives 0 for a character outside Latin-1, and 0 is not a separator.
        while (i < n && isSeparator(text[i].toLatin1()))
            ++i;
        if (i == n)
            break;
        QString token;
        QChar quote;
        while (i < n && (!quote.isNull() || !isSeparator(text[i].toLatin1()))) {
            const QChar c = text[i];
            // A quote opens anywhere in a token, not only at its start: ab"c d"e gives the single
            // token abc de.
            if (quote.isNull() && (c == u'"' || c == u'\''))
                quote = c;
            else if (!quote.isNull() && c == quote)
                quote = QChar();
            else
                token.append(c);
            ++i;
        }
        result.append(token);
    }
    return result;
}

int ReplyTokenCount(const QString &kind)
{
    if (kind == u"ST")
        return 3;
    if (kind == u"RE" || kind == u"WE")
        return 4;
    return 0;
}

QList<ReplyAnswer> ReplySplitter::feed(const QByteArray &text)
{
    QList<ReplyAnswer> out;
    // Only the new bytes are scanned; a token or answer cut between two feeds carries its state
    // over.
    const qsizetype from = m_text.size();
    m_text.append(text);
    scan(from, out);
    dropUsedText();
    return out;
}

QList<ReplyAnswer> ReplySplitter::finish()
{
    QList<ReplyAnswer> out;
    // The end of the connection makes the last token whole, even inside a quote.
    if (m_tokenBegin >= 0)
        tokenEnded(m_text.size(), out);
    // An unknown kind (0) is complete whatever its length; "RE 1 2" left at the end has 3 of 4
    // tokens and is marked incomplete.
    if (m_answerWanted >= 0)
        take(m_lastTokenEnd, m_answerWanted == 0 || m_answerTokens == m_answerWanted, out);
    m_base += m_text.size();
    m_text.clear();
    m_answerBegin = 0;
    return out;
}

void ReplySplitter::scan(qsizetype from, QList<ReplyAnswer> &out)
{
    const qsizetype n = m_text.size();
    for (qsizetype i = from; i < n; ++i) {
        const char c = m_text[i];
        m_sinceLineBreak = c == '\n' ? 0 : m_sinceLineBreak + 1;
        if (m_tokenBegin < 0) {
            if (isSeparator(c))
                continue;
            m_tokenBegin = i;
            m_kind.clear();
            m_quote = 0;
        } else if (m_quote == 0 && isSeparator(c)) {
            tokenEnded(i, out);
            continue;
        }
        // The kind is the first three characters outside quotes, so STX reads as STX and is
        // unknown, while 'S'T reads as ST.
        if (m_quote == 0 && isQuote(c))
            m_quote = c;
        else if (m_quote != 0 && c == m_quote)
            m_quote = 0;
        else if (m_kind.size() < KindChars)
            m_kind.append(c);
    }
}

void ReplySplitter::tokenEnded(qsizetype end, QList<ReplyAnswer> &out)
{
    const int kind = ReplyTokenCount(QString::fromLatin1(m_kind));
    const qsizetype begin = m_tokenBegin;
    m_tokenBegin = -1;
    // An unknown answer ends where a known kind begins.
    if (m_answerWanted == 0 && kind > 0)
        take(m_lastTokenEnd, true, out);
    if (m_answerWanted < 0) {
        m_answerBegin = begin;
        m_answerWanted = kind;
        m_answerTokens = 0;
    }
    ++m_answerTokens;
    m_lastTokenEnd = end;
    if (m_answerWanted > 0 && m_answerTokens == m_answerWanted)
        take(end, true, out);
}

void ReplySplitter::take(qsizetype end, bool complete, QList<ReplyAnswer> &out)
{
    ReplyAnswer answer;
    answer.text = QString::fromLatin1(m_text.constData() + m_answerBegin, end - m_answerBegin);
    answer.tokens = TokenizeReply(answer.text);
    answer.complete = complete;
    out.append(answer);
    m_consumed = m_base + end;
    m_answerWanted = -1;
    m_answerTokens = 0;
}

qsizetype ReplySplitter::keepFrom() const
{
    if (m_answerWanted >= 0)
        return m_answerBegin;
    return m_tokenBegin >= 0 ? m_tokenBegin : m_text.size();
}

void ReplySplitter::dropUsedText()
{
    const qsizetype drop = keepFrom();
    if (drop == 0)
        return;
    m_text.remove(0, drop);
    m_base += drop;
    m_answerBegin -= drop;
    m_lastTokenEnd -= drop;
    if (m_tokenBegin >= 0)
        m_tokenBegin -= drop;
}

ReplySplit SplitReplies(const QString &buffer, bool connectionEnded)
{
    ReplySplitter splitter;
    ReplySplit split;
    // Characters outside Latin-1 become '?', one byte each, so consumed still counts characters of
    // buffer.
    split.answers = splitter.feed(buffer.toLatin1());
    if (connectionEnded)
        split.answers.append(splitter.finish());
    split.consumed = splitter.consumed();
    return split;
}

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The tokens of an answer text: split at spaces and line breaks, empty tokens dropped, a
// part enclosed in single or double quotes kept whole (without its quotes).
QStringList TokenizeReply(const QString &text);

// One answer of the communication server, as its text arrived and as tokens.
struct ReplyAnswer
{
    QString text;
    QStringList tokens;
    // False for a known kind cut short by the end of the connection.
    bool complete = true;
};

struct ReplySplit
{
    QList<ReplyAnswer> answers;
    // How many characters of the buffer the answers used; the rest waits for more text.
    qsizetype consumed = 0;
};

// The number of tokens of an answer of the given kind, or 0 for an unknown kind.
int ReplyTokenCount(const QString &kind);

// Splits the text of one connection into answers as it arrives, looking at each
// character once. "ST" answers have 3 tokens, "RE" and "WE" 4; an unknown kind runs up
// to the next known kind. Unless the connection has ended, an answer is taken only when
// the text shows that its last token is whole.
class ReplySplitter
{
public:
    // The answers that the new text completes, in order.
    QList<ReplyAnswer> feed(const QByteArray &text);
    // The connection has ended: what is left becomes answers (a known kind short of
    // tokens is marked incomplete).
    QList<ReplyAnswer> finish();

    // Text kept for an answer not yet complete.
    qsizetype held() const { return m_text.size() - keepFrom(); }
    // Characters received since the last line break.
    qint64 sinceLineBreak() const { return m_sinceLineBreak; }
    // Characters of all the text fed so far that the answers taken have used.
    qint64 consumed() const { return m_consumed; }

private:
    void scan(qsizetype from, QList<ReplyAnswer> &out);
    void tokenEnded(qsizetype end, QList<ReplyAnswer> &out);
    void take(qsizetype end, bool complete, QList<ReplyAnswer> &out);
    qsizetype keepFrom() const;
    void dropUsedText();

    QByteArray m_text;         // from the start of the answer being collected
    qsizetype m_answerBegin = 0; // where that answer's first token begins, or m_text.size()
    int m_answerWanted = -1;   // its token count, 0 for an unknown kind, -1 before its first token
    int m_answerTokens = 0;    // its whole tokens so far
    qsizetype m_lastTokenEnd = 0; // end of its last whole token
    qsizetype m_tokenBegin = -1;  // start of the token being read, -1 between tokens
    QByteArray m_kind;         // its first characters without quotes, enough to tell its kind
    char m_quote = 0;
    qint64 m_sinceLineBreak = 0;
    qint64 m_base = 0; // how much text was dropped before m_text
    qint64 m_consumed = 0;
};

// The whole text at once (tests and callers with one complete buffer).
ReplySplit SplitReplies(const QString &buffer, bool connectionEnded);

/*
 * Routes each answer from the listener. It logs the raw text, then loads the tokens of a complete
 * answer into the shared token queue. The registered window for the first token's kind takes its
 * tokens off the head, and the queue is emptied afterwards whatever was left.
 */
#include "link/transport/ReplyDispatch.h"

void ReplyDispatch::Dispatch(const ReplyAnswer &answer)
{
    emit logLine(QStringLiteral("Link71 je poslao sledeći tekst: ") + answer.text);
    // An incomplete answer is only logged; no window sees it.
    if (!answer.complete)
        return;
    for (const QString &token : answer.tokens)
        ReplyTokens.Push(token);

    const QString kind = answer.tokens.value(0);
    if (kind == u"ST") {
        if (m_status)
            m_status->callback(ReplyTokens);
    } else if (kind == u"RE") {
        if (m_reader)
            m_reader->callbackcitanje(ReplyTokens);
    } else if (kind == u"WE") {
        // A WE answer can reach both the reader and the progress window; the second one sees
        // whatever tokens the first left at the head.
        if (m_reader && m_reader->isShown())
            m_reader->callbackpisanje(ReplyTokens);
        if (m_progress && m_progress->isActive())
            m_progress->callbackupis(ReplyTokens);
    }
    ReplyTokens.Clear();
}

void ReplyDispatch::CommErrorEffects()
{
    if (m_progress && m_progress->isActive())
        m_progress->closeOnCommError();
    if (m_reader && m_reader->isShown())
        m_reader->ZasiviDugmad(false);
}

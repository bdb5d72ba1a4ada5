/*
 * Implements the deque-backed queue of texts. Peek and Pop on an empty queue give an empty
 * QString, which a caller cannot tell apart from a queued empty text.
 */
#include "link/transport/StringQueue.h"

QString TStringqueue::Peek() const
{
    return m_items.empty() ? QString() : m_items.front();
}

QString TStringqueue::Pop()
{
    if (m_items.empty())
        return {};
    QString text = std::move(m_items.front());
    m_items.pop_front();
    return text;
}

QString TStringqueue::Push(const QString &text)
{
    m_items.push_back(text);
    return text;
}

void TStringqueue::Clear()
{
    m_items.clear();
}

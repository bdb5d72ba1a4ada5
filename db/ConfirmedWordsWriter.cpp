/*
 * A single worker thread drains a mutex-guarded queue of controller and words pairs and stores
 * each through StoreConfirmedWords on a DbConnection it creates itself. m_wake signals new work or
 * shutdown. m_idle signals that the queue is empty and no store is in progress, which finish waits
 * for. Failures are collected as text lines under the mutex instead of being thrown across
 * threads.
 */
#include "db/ConfirmedWordsWriter.h"

#include "db/ConfirmedImages.h"
#include "db/DbConnection.h"
#include "db/DbError.h"

#include <memory>
#include <optional>

ConfirmedWordsWriter::ConfirmedWordsWriter(const QString &connectionString)
    : m_thread([this, connectionString] { run(connectionString); })
{
}

ConfirmedWordsWriter::~ConfirmedWordsWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        // Set under the lock so the worker's wait predicate cannot miss it.
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void ConfirmedWordsWriter::store(const QString &controllerId, const QMap<int, quint16> &words)
{
    if (words.isEmpty())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_queue.emplace_back(controllerId, words);
    }
    m_wake.notify_one();
}

QStringList ConfirmedWordsWriter::finish()
{
    std::unique_lock lock(m_mutex);
    // Waiting on an empty queue is not enough, because an item already popped may still be in the
    // middle of being stored.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
    return std::exchange(m_failures, {});
}

void ConfirmedWordsWriter::run(const QString &connectionString)
{
    // Opened on first use, and made on this thread: a connection belongs to its thread.
    std::unique_ptr<DbConnection> connection;
    std::optional<QString> openFailure;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            break; // stopping, with nothing left to store
        auto [id, words] = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        // Released during the database work so store can keep queueing meanwhile.
        lock.unlock();
        QString failure;
        try {
            // A failed open is remembered and reported for every later item, with no retry.
            if (!connection && !openFailure) {
                connection = std::make_unique<DbConnection>();
                connection->setConnectionString(connectionString);
                try {
                    connection->open();
                } catch (const DbError &e) {
                    openFailure = e.text();
                }
            }
            if (openFailure)
                failure = *openFailure;
            else
                StoreConfirmedWords(*connection, id, words);
        } catch (const DbError &e) {
            failure = e.text();
        }
        lock.lock();
        if (!failure.isEmpty())
            m_failures.append(id + QStringLiteral(": ") + failure);
        m_busy = false;
        // Idle is signalled only once nothing remains queued.
        if (m_queue.empty())
            m_idle.notify_all();
    }
    lock.unlock();
    connection.reset();
}

#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

// Stores what controllers confirmed on a thread and a database connection of its own, in
// the order given, so that a window writing one controller after another never waits for
// the database (a commit can take a disk's or a server's while).
class ConfirmedWordsWriter
{
public:
    // connectionString: the same database as the caller's connection.
    explicit ConfirmedWordsWriter(const QString &connectionString);
    // Stores what is still queued first.
    ~ConfirmedWordsWriter();

    ConfirmedWordsWriter(const ConfirmedWordsWriter &) = delete;
    ConfirmedWordsWriter &operator=(const ConfirmedWordsWriter &) = delete;

    // Queues the words one controller has just confirmed.
    void store(const QString &controllerId, const QMap<int, quint16> &words);
    // Waits until everything queued so far is stored, and returns what could not be, one
    // line per controller ("ID: the database's text"); later calls return only newer ones.
    QStringList finish();

private:
    void run(const QString &connectionString);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::pair<QString, QMap<int, quint16>>> m_queue;
    QStringList m_failures;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread;
};

/*
 * Runs the sender loop on its own std::thread and implements the hold guard. The loop takes a
 * batch, sends it as Latin-1 bytes, and on failure puts it back and waits before trying again.
 * Reports from the thread are queued under a mutex and reach the object's thread through one
 * queued invocation per burst of reports.
 */
#include "link/transport/uWriteThread.h"

#include <algorithm>

TPetlja::TPetlja(TLink71komunikacija &link, quint16 serverPort,
                 std::unique_ptr<BatchTransport> transport, QObject *parent)
    : QObject(parent), m_link(link), m_serverPort(serverPort), m_transport(std::move(transport))
{
}

TPetlja::~TPetlja()
{
    // Shutdown must come first: it ends the thread's current wait, and without it join could block
    // for a whole wait period or longer.
    m_link.Shutdown();
    if (m_thread.joinable())
        m_thread.join();
}

void TPetlja::Wake()
{
    // The thread is created only once. After Shutdown, Wake never starts a new one.
    if (!m_thread.joinable() && !m_link.IsShutDown())
        m_thread = std::thread(&TPetlja::run, this);
    m_link.Wake();
}

void TPetlja::report(Report item)
{
    bool first = false;
    {
        std::lock_guard guard(m_reportsLock);
        // Only a report that finds the list empty schedules a delivery. Later ones join the
        // pending list and go out with it.
        first = m_reports.empty();
        m_reports.push_back(std::move(item));
    }
    if (first)
        QMetaObject::invokeMethod(this, &TPetlja::deliverReports, Qt::QueuedConnection);
}

void TPetlja::deliverReports()
{
    std::vector<Report> reports;
    {
        std::lock_guard guard(m_reportsLock);
        // Swapping takes the whole list at once, and the signals are then emitted without holding
        // the lock.
        reports.swap(m_reports);
    }
    for (const Report &item : reports) {
        if (item.commError)
            emit commError();
        else
            emit logLine(item.logLine);
    }
}

std::chrono::milliseconds TPetlja::idleTime() const
{
    // A sleep time of 0 or less becomes 1 ms; for example, SetSleepTime(-5) gives a 1 ms wait.
    return std::chrono::milliseconds(std::max(1, m_sleepTime.load()));
}

void TPetlja::run()
{
    bool outage = false;
    while (!m_link.IsShutDown()) {
        const std::optional<CommandBatch> batch = m_link.WaitForBatch(idleTime());
        if (!batch) {
            // Nothing waits to be sent, so an earlier outage no longer matters.
            outage = false;
            m_idlePeriods.fetch_add(1);
            continue;
        }
        const QString text = batch->text();
        if (m_transport->Send(batch->host, m_serverPort, text.toLatin1())) {
            outage = false;
            report({false, QStringLiteral("Serveru je poslat tekst: ") + text});
            continue;
        }
        // Writes are idempotent and a repeated read only repeats its answer, so the batch
        // goes again once the server is back.
        m_link.PutBack(*batch);
        // The outage flag limits the error to one report per run of failures. A success or an idle
        // period without work clears it.
        if (!outage) {
            outage = true;
            report({true, QString()});
        }
        m_link.WaitForRetry(idleTime());
    }
}

SenderHold::SenderHold(TLink71komunikacija &link, TPetlja &sender) : m_link(link), m_sender(sender)
{
    m_link.Hold();
}

SenderHold::~SenderHold()
{
    m_link.Release();
    // Wakes after the release, so frames queued during the hold go out without waiting for the
    // idle period to end.
    m_sender.Wake();
}

#include "link/sync/ServerChannel.h"

#include "link/sync/ControllerJob.h"
#include "link/ReplyTokenizer.h"

#include <functional>

namespace {

// Sends as the inner transport does, counts the frames the server took and reports every
// batch that could not be delivered. Called on the sender's thread; the report is handed
// over through the event loop.
class ReportingTransport : public BatchTransport
{
public:
    ReportingTransport(std::unique_ptr<BatchTransport> inner, std::function<void()> failed,
                       std::shared_ptr<std::atomic<int>> delivered, std::shared_ptr<std::atomic<bool>> sending)
        : m_inner(std::move(inner)),
          m_failed(std::move(failed)),
          m_delivered(std::move(delivered)),
          m_sending(std::move(sending))
    {
    }

    bool Send(const QString &host, quint16 port, const QByteArray &batch) override
    {
        m_sending->store(true);
        const bool sent = m_inner->Send(host, port, batch);
        if (sent)
            m_delivered->fetch_add(int(batch.count("BrMk")));
        m_sending->store(false);
        if (!sent)
            m_failed();
        return sent;
    }

private:
    const std::unique_ptr<BatchTransport> m_inner;
    const std::function<void()> m_failed;
    const std::shared_ptr<std::atomic<int>> m_delivered;
    const std::shared_ptr<std::atomic<bool>> m_sending;
};

// A server that keeps answering this long after an early end is given up.
constexpr int MaxQuietRounds = 10;

constexpr QHostAddress::ConversionMode SameComputer = QHostAddress::TolerantConversion;

} // namespace

ServerChannel::ServerChannel(const QString &host, const QList<QHostAddress> &addresses, quint16 serverPort,
                             int sleepTimeMs, int answerTimeoutMs, std::unique_ptr<BatchTransport> transport,
                             QObject *parent)
    : QObject(parent),
      m_host(host),
      m_addresses(addresses),
      m_sender(m_link, serverPort,
               std::make_unique<ReportingTransport>(std::move(transport),
                                                    [this] {
                                                        QMetaObject::invokeMethod(
                                                            this, [this] { sendFailed(); }, Qt::QueuedConnection);
                                                    },
                                                    m_delivered, m_sending))
{
    m_sender.SetSleepTime(sleepTimeMs);
    connect(&m_sender, &TPetlja::logLine, this, &ServerChannel::logLine);
    m_silence.setSingleShot(true);
    m_silence.setInterval(answerTimeoutMs);
    connect(&m_silence, &QTimer::timeout, this, &ServerChannel::silenceElapsed);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(answerTimeoutMs);
    connect(&m_quiet, &QTimer::timeout, this, &ServerChannel::quietElapsed);
}

// The sender ends before the queue it reads goes.
ServerChannel::~ServerChannel() = default;

bool ServerChannel::isFrom(const QHostAddress &address) const
{
    for (const QHostAddress &a : m_addresses) {
        if (a.isEqual(address, SameComputer))
            return true;
    }
    return false;
}

bool ServerChannel::shares(const QList<QHostAddress> &addresses) const
{
    for (const QHostAddress &a : addresses) {
        if (isFrom(a))
            return true;
    }
    return false;
}

void ServerChannel::submit(ControllerJob *job)
{
    m_waiting.append(job);
    startNext();
}

void ServerChannel::cancel(ControllerJob *job)
{
    if (m_waiting.removeOne(job)) {
        job->stop(ControllerOutcome::Result::Stopped);
        emit finished(job);
        return;
    }
    if (job != m_job || job->finished())
        return;
    job->stop(ControllerOutcome::Result::Stopped);
    end();
}

void ServerChannel::startNext()
{
    if (m_job || m_draining || m_waiting.isEmpty())
        return;
    run(m_waiting.takeFirst());
}

void ServerChannel::run(ControllerJob *job)
{
    m_job = job;
    emit started(job);
    m_link.ClearStop();
    const QStringList frames = job->start();
    if (!job->finished() && m_addresses.isEmpty())
        job->stop(ControllerOutcome::Result::UnknownComputer);
    if (!job->finished() && m_givenUp)
        job->stop(ControllerOutcome::Result::GivenUp);
    if (job->finished()) {
        // Reported from the event loop, as every other end is.
        QMetaObject::invokeMethod(this, [this] { end(); }, Qt::QueuedConnection);
        return;
    }
    send(frames);
}

void ServerChannel::send(const QStringList &frames)
{
    {
        // Whole batches of 60: the sender waits until the step is queued.
        const SenderHold hold(m_link, m_sender);
        for (const QString &frame : frames)
            m_link.Enqueue(m_host, frame);
    }
    m_silence.start();
}

bool ServerChannel::take(const ReplyAnswer &answer)
{
    if (answer.complete)
        ++m_received;
    if (m_draining) {
        // Still the answers of the job that ended early: the quiet period starts again,
        // unless the server has kept answering for too long.
        if (m_drainClock.elapsed() < MaxQuietRounds * qint64(m_quiet.interval()))
            m_quiet.start();
        return false;
    }
    if (!m_job || m_job->finished() || !answer.complete || !m_job->take(answer.tokens))
        return false;
    m_silence.start();
    emit progress(m_job);
    if (!m_job || !m_job->stepComplete())
        return true;
    const QStringList frames = m_job->advance();
    if (m_job->finished()) {
        end();
        return true;
    }
    send(frames);
    return true;
}

void ServerChannel::sendFailed()
{
    if (!m_job || m_job->finished())
        return;
    m_job->stop(ControllerOutcome::Result::Unreachable);
    end();
}

void ServerChannel::silenceElapsed()
{
    if (!m_job || m_job->finished())
        return;
    m_job->stop(ControllerOutcome::Result::NoAnswer);
    end();
}

void ServerChannel::end()
{
    m_silence.stop();
    // What is still queued for this controller goes no further.
    m_link.StopCommand();
    ControllerJob *job = m_job;
    m_job = nullptr;
    if (!m_givenUp && (m_sending->load() || m_delivered->load() > m_received)) {
        m_draining = true;
        m_drainRounds = 0;
        m_drainClock.start();
        m_quiet.start();
    }
    if (job)
        emit finished(job);
    // Started from the event loop, so that whoever heard of the end sees the next start.
    QMetaObject::invokeMethod(this, &ServerChannel::startNext, Qt::QueuedConnection);
}

void ServerChannel::quietElapsed()
{
    ++m_drainRounds;
    // A batch on its way may still add frames that will be answered.
    if (m_sending->load() && m_drainRounds < MaxQuietRounds) {
        m_quiet.start();
        return;
    }
    m_draining = false;
    if (m_delivered->load() > m_received || m_drainClock.elapsed() >= MaxQuietRounds * qint64(m_quiet.interval()))
        m_givenUp = true;
    // Whatever is still due is no longer counted against a later run.
    m_received = m_delivered->load();
    startNext();
}

#pragma once

#include "link/transport/BatchTransport.h"
#include "link/transport/Komunikacija.h"
#include "link/transport/uWriteThread.h"

#include <QHostAddress>
#include <QList>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <memory>

class ControllerJob;
struct ReplyAnswer;

// The link to the communication server of one computer: a command queue and a sender of
// its own, so that a computer that does not answer holds up no other, and one
// controller's job at a time, as the server expects. User-interface thread.
//
// Answers name no controller, so a job that ends before all its answers came would leave
// them to the next job. After such an end the computer drains: it gets no frames until
// none of its answers has come for a quiet period (the answer time-out). If by then
// fewer answers came than frames were delivered, the rest may still come at any time:
// the computer is given up for the run and every later job on it ends as GivenUp.
class ServerChannel : public QObject
{
    Q_OBJECT

public:
    // addresses: what the computer's name gives; answers from them are this computer's.
    // None: the name is unknown, and every job ends as such.
    ServerChannel(const QString &host, const QList<QHostAddress> &addresses, quint16 serverPort,
                  int sleepTimeMs, int answerTimeoutMs, std::unique_ptr<BatchTransport> transport,
                  QObject *parent = nullptr);
    ~ServerChannel() override;

    const QString &host() const { return m_host; }
    bool isFrom(const QHostAddress &address) const;
    bool shares(const QList<QHostAddress> &addresses) const;
    // Working on a job, or jobs waiting, or draining.
    bool busy() const { return m_job != nullptr || !m_waiting.isEmpty() || m_draining; }
    bool givenUp() const { return m_givenUp; }
    // A new run of the operator's: a computer given up gets jobs again (after a drain).
    void forgetGivenUp() { m_givenUp = false; }

    // Queues the job behind the others of this computer; it starts when they have
    // finished and the computer has drained. Then started(), progress() for every answer
    // taken and finished() (also for a job that needs no frames, from the event loop).
    void submit(ControllerJob *job);
    // Ends a job (running or waiting) as Stopped; what is queued for it is not sent.
    void cancel(ControllerJob *job);
    // An answer from this computer; false when the job being worked on (if any) did not
    // wait for it.
    bool take(const ReplyAnswer &answer);

signals:
    void started(ControllerJob *job);
    void progress(ControllerJob *job);
    void finished(ControllerJob *job);
    void logLine(const QString &line);

private:
    void startNext();
    void run(ControllerJob *job);
    void send(const QStringList &frames);
    void sendFailed();
    void silenceElapsed();
    void end();
    void quietElapsed();

    const QString m_host;
    const QList<QHostAddress> m_addresses;
    // Frames the server took, counted on the sender's thread (so before the sender).
    const std::shared_ptr<std::atomic<int>> m_delivered = std::make_shared<std::atomic<int>>(0);
    const std::shared_ptr<std::atomic<bool>> m_sending = std::make_shared<std::atomic<bool>>(false);
    TLink71komunikacija m_link;
    TPetlja m_sender;
    QTimer m_silence;
    QTimer m_quiet;
    ControllerJob *m_job = nullptr;
    QList<ControllerJob *> m_waiting;
    // Answers that came from this computer, whoever they were for.
    int m_received = 0;
    bool m_draining = false;
    bool m_givenUp = false;
    int m_drainRounds = 0;
    QElapsedTimer m_drainClock;
};

#pragma once

#include "link/transport/BatchTransport.h"
#include "link/sync/ControllerJob.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class ServerChannel;
struct ReplyAnswer;

struct EngineOptions
{
    quint16 serverPort = 65000;
    // A controller that sends nothing for this long has not answered; a computer whose
    // answers were cut short drains for as long.
    int answerTimeoutMs = 10000;
    // The senders' idle sleep and pause before a batch is tried again ("SleepTime").
    int sleepTimeMs = 1000;
    // A computer's name as addresses; the system's resolver when not set.
    std::function<QList<QHostAddress>(const QString &)> resolve;
    // The transport of each computer's sender; TCP when not set.
    std::function<std::unique_ptr<BatchTransport>()> transport;
};

// The one way to a controller, for the windows and the headless tool alike: per
// communication-server computer a queue of jobs, a command queue and a sender of its
// own; one controller's job at a time on each computer, computers in parallel; answers
// told apart by the address they come from and handed to the job that waits for them,
// never to a later one (see ServerChannel). User-interface thread; answers come in
// through takeAnswer (from the reply listener).
class ControllerEngine : public QObject
{
    Q_OBJECT

public:
    explicit ControllerEngine(const EngineOptions &options = {}, QObject *parent = nullptr);
    ~ControllerEngine() override;

    // Queues the job on its device's computer (the name is resolved here). The job must
    // outlive its finish; jobStarted, jobProgress (every answer taken) and jobFinished
    // follow.
    void submit(ControllerJob *job);
    // Stops a job that is running or waiting: it ends as Stopped.
    void cancel(ControllerJob *job);
    // For the computers worked on from now on.
    void setSleepTime(int ms) { m_options.sleepTimeMs = ms; }
    // How long a controller may stay silent, for the computers worked on from now on.
    void setAnswerTimeout(int ms) { m_options.answerTimeoutMs = ms; }
    int answerTimeout() const { return m_options.answerTimeoutMs; }
    // The start of an operator's run: computers given up in an earlier run are tried again.
    void forgetGivenUp();

    // The computer a job's controller belongs to, as its channel names it.
    QString computerOf(const ControllerJob &job) const;
    int computers() const { return int(m_channels.size()); }
    // Answers from addresses of no computer worked on, and answers no job waited for.
    int strayAnswers() const { return m_strayAnswers; }

    void takeAnswer(const QHostAddress &from, const ReplyAnswer &answer);

signals:
    void jobStarted(const ControllerJob *job);
    void jobProgress(const ControllerJob *job);
    void jobFinished(const ControllerJob *job);
    // The senders' lines for the communication log.
    void logLine(const QString &line);

private:
    ServerChannel *channelFor(const QString &computer);

    EngineOptions m_options;
    std::vector<std::unique_ptr<ServerChannel>> m_channels;
    QHash<QString, ServerChannel *> m_byName;
    QHash<const ControllerJob *, ServerChannel *> m_channelOfJob;
    int m_strayAnswers = 0;
};

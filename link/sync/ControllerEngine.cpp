/*
 * Routes controller jobs to one ServerChannel per communication-server computer, and routes
 * answers back by the address they come from. channelFor resolves a computer name once, reuses a
 * channel whose addresses overlap, or else creates one with its own transport and forwards its
 * signals. submit records which channel runs each job so cancel and computerOf can find it until
 * the job finishes. takeAnswer counts answers that no channel claims as stray.
 */
#include "link/sync/ControllerEngine.h"

#include "link/ReplyTokenizer.h"
#include "link/sync/ServerChannel.h"
#include "link/devices/TDevice.h"

#include <QHostInfo>

namespace {

QList<QHostAddress> systemResolve(const QString &name)
{
    QHostAddress literal;
    // A name that is already a literal address is not looked up; a failed lookup gives an empty
    // address list.
    if (literal.setAddress(name))
        return {literal};
    const QHostInfo info = QHostInfo::fromName(name);
    return info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress>();
}

} // namespace

ControllerEngine::ControllerEngine(const EngineOptions &options, QObject *parent)
    : QObject(parent), m_options(options)
{
}

ControllerEngine::~ControllerEngine() = default;

ServerChannel *ControllerEngine::channelFor(const QString &computer)
{
    // The reference into m_byName is filled on every path below, so each name is resolved only
    // once per engine.
    ServerChannel *&channel = m_byName[computer];
    if (channel)
        return channel;
    const QList<QHostAddress> addresses = m_options.resolve ? m_options.resolve(computer) : systemResolve(computer);
    // Names of one address share its server.
    for (const std::unique_ptr<ServerChannel> &c : m_channels) {
        if (c->shares(addresses))
            return channel = c.get();
    }
    std::unique_ptr<BatchTransport> transport =
        m_options.transport ? m_options.transport() : std::make_unique<TcpBatchTransport>();
    m_channels.push_back(std::make_unique<ServerChannel>(computer, addresses, m_options.serverPort,
                                                         m_options.sleepTimeMs, m_options.answerTimeoutMs,
                                                         std::move(transport)));
    channel = m_channels.back().get();
    // The channel's signals are connected once, when the channel is made, and re-emitted as the
    // engine's own.
    connect(channel, &ServerChannel::started, this, &ControllerEngine::jobStarted);
    connect(channel, &ServerChannel::progress, this, &ControllerEngine::jobProgress);
    connect(channel, &ServerChannel::logLine, this, &ControllerEngine::logLine);
    connect(channel, &ServerChannel::finished, this, [this](ControllerJob *job) {
        // The job leaves m_channelOfJob before jobFinished is emitted, so a later cancel of it
        // does nothing.
        m_channelOfJob.remove(job);
        emit jobFinished(job);
    });
    return channel;
}

void ControllerEngine::submit(ControllerJob *job)
{
    ServerChannel *channel = channelFor(job->device().CompName);
    m_channelOfJob.insert(job, channel);
    channel->submit(job);
}

void ControllerEngine::cancel(ControllerJob *job)
{
    if (ServerChannel *channel = m_channelOfJob.value(job))
        channel->cancel(job);
}

void ControllerEngine::forgetGivenUp()
{
    for (const std::unique_ptr<ServerChannel> &channel : m_channels)
        channel->forgetGivenUp();
}

QString ControllerEngine::computerOf(const ControllerJob &job) const
{
    // While the job runs, its recorded channel names the computer; afterwards the channel is found
    // again by the device's computer name.
    if (const ServerChannel *channel = m_channelOfJob.value(&job))
        return channel->host();
    // A finished job: its computer by its name.
    const ServerChannel *channel = m_byName.value(job.device().CompName);
    return channel ? channel->host() : job.device().CompName;
}

void ControllerEngine::takeAnswer(const QHostAddress &from, const ReplyAnswer &answer)
{
    for (const std::unique_ptr<ServerChannel> &channel : m_channels) {
        // The first channel that owns the sender's address decides. An answer that channel refuses
        // is counted stray and is not offered to any other channel.
        if (channel->isFrom(from)) {
            if (!channel->take(answer))
                ++m_strayAnswers;
            return;
        }
    }
    ++m_strayAnswers;
}

/*
 * Builds the whole command link and wires its signals. The sender's log lines and connection
 * errors, and the dispatch's and engine's log lines, are all forwarded through this object.
 * Connect probes the server before a routine queues anything, and Enqueue tags each frame with the
 * host of the last Connect. CommError first emits the message text and only then lets the waiting
 * windows react.
 */
#include "link/transport/CommandLink.h"

const QString CommandLink::CommErrorText = QStringLiteral(
    "Greška u TCP/IP komunikaciji sa Link71 aplikacijom preko koje se pristupa odabranom "
    "uređaju. Proverite da li je Link71 pokrenut i dostupan.");

CommandLink::CommandLink(const CommandLinkPorts &ports, std::unique_ptr<BatchTransport> transport,
                         QObject *parent)
    : QObject(parent),
      m_serverPort(ports.server),
      m_sender(m_link, ports.server, std::move(transport)),
      m_listener(ports.listener, ports.listenAddress),
      m_engine(EngineOptions{ports.server, EngineAnswerTimeoutMs, TPetlja::DefaultSleepTime, {}, {}})
{
    connect(&m_sender, &TPetlja::logLine, this, &CommandLink::logLine);
    connect(&m_sender, &TPetlja::commError, this, &CommandLink::CommError);
    connect(&m_dispatch, &ReplyDispatch::logLine, this, &CommandLink::logLine);
    // The listener feeds each answer both to the dispatch and, with its sender, to the engine, so
    // both see every answer.
    connect(&m_listener, &ReplyListener::answerReceived, &m_dispatch, &ReplyDispatch::Dispatch);
    connect(&m_listener, &ReplyListener::answerReceivedFrom, &m_engine, &ControllerEngine::takeAnswer);
    connect(&m_engine, &ControllerEngine::logLine, this, &CommandLink::logLine);
}

void CommandLink::SetSleepTime(int ms)
{
    m_sender.SetSleepTime(ms);
    m_engine.setSleepTime(ms);
}

CommandLink::~CommandLink() = default;

bool CommandLink::Listen()
{
    return m_listener.Listen();
}

void CommandLink::CloseListener()
{
    m_listener.Close();
}

bool CommandLink::Connect(const QString &host)
{
    // The host is stored before the probe, so even a failed Connect changes where later Enqueue
    // calls send their frames.
    m_host = host;
    if (!ProbeServer(host, m_serverPort)) {
        CommError();
        return false;
    }
    // The first Wake also starts the sender thread, so no thread exists until a probe has
    // succeeded or a frame has been queued.
    m_sender.Wake();
    return true;
}

void CommandLink::Enqueue(const QString &frame)
{
    m_link.Enqueue(m_host, frame);
    m_sender.Wake();
}

void CommandLink::CommError()
{
    emit commErrorMessage(CommErrorText);
    m_dispatch.CommErrorEffects();
}

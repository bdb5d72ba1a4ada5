// link71sim: the communication server and its controllers, emulated on this computer.

#include "sim/Link71Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

#include <csignal>

namespace {

// The handlers only set these flags. volatile sig_atomic_t is the type a handler may write.
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t dumpRequested = 0;

extern "C" void requestStop(int)
{
    stopRequested = 1;
}

extern "C" void requestDump(int)
{
    dumpRequested = 1;
}

// An absent option leaves value at its default and passes. A given one must parse as a
// non-negative integer; for example, "-5" or "abc" makes it fail.
bool readCount(const QCommandLineParser &parser, const QString &name, int &value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    value = parser.value(name).toInt(&ok);
    return ok && value >= 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("link71sim"));
    // The simulator stands apart from the program's layers: its build passes the version in.
    QCoreApplication::setApplicationVersion(QStringLiteral(DORVALEN_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Emulates the Link71 communication server and its controllers: takes batches of "
        "command frames, keeps a memory of 2048 words (65535 at start) per port and "
        "controller, executes RE/WE/ST and sends each answer on a connection of its own."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QList<QCommandLineOption> options = {
        {QStringLiteral("port"), QStringLiteral("Port for the batches (default 65000)."),
         QStringLiteral("port"), QStringLiteral("65000")},
        {QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
         QStringLiteral("address"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("host"),
         QStringLiteral("Listen on this address and send the answers from it, as a computer of its "
                        "own would (for example 127.0.0.2); overrides --listen."),
         QStringLiteral("address")},
        {QStringLiteral("answer-port"),
         QStringLiteral("Port of the workstation that receives the answers (default 20000)."),
         QStringLiteral("port"), QStringLiteral("20000")},
        {QStringLiteral("answer-host"),
         QStringLiteral("Host for the answers (default: the address a batch came from)."),
         QStringLiteral("host")},
        {QStringLiteral("latency"), QStringLiteral("Delay of every answer in ms (default 0)."),
         QStringLiteral("ms")},
        {QStringLiteral("frame-time"),
         QStringLiteral("Time in ms each frame takes on the serial line, one frame after the other "
                        "(default 0)."),
         QStringLiteral("ms")},
        {QStringLiteral("dump"),
         QStringLiteral("Write the whole memory of every controller to this file on exit and on "
                        "SIGUSR1."),
         QStringLiteral("file")},
        {QStringLiteral("drop-every"), QStringLiteral("Drop every n-th answer."), QStringLiteral("n")},
        {QStringLiteral("refuse"), QStringLiteral("Refuse every connection.")},
        {QStringLiteral("stop-after"),
         QStringLiteral("Ignore every frame after the n-th: no answers, no memory changes."),
         QStringLiteral("n")},
        {QStringLiteral("answers-per-connection"),
         QStringLiteral("Send up to n answers in one connection, one line each (default 1)."),
         QStringLiteral("n")},
    };
    parser.addOptions(options);
    parser.process(app);

    SimOptions sim;
    int port = 65000;
    int answerPort = 20000;
    // The checks run one after the other and the first failure ends the chain. Both ports must fit
    // 16 bits, and the listen address must parse, whether it is given or the default.
    bool valid = readCount(parser, QStringLiteral("port"), port)
                 && readCount(parser, QStringLiteral("answer-port"), answerPort)
                 && readCount(parser, QStringLiteral("latency"), sim.latencyMs)
                 && readCount(parser, QStringLiteral("frame-time"), sim.frameTimeMs)
                 && readCount(parser, QStringLiteral("drop-every"), sim.dropEvery)
                 && readCount(parser, QStringLiteral("stop-after"), sim.stopAfter)
                 && readCount(parser, QStringLiteral("answers-per-connection"),
                              sim.answersPerConnection)
                 && port <= 0xFFFF && answerPort <= 0xFFFF
                 && sim.listenAddress.setAddress(parser.value(QStringLiteral("listen")));
    // --host replaces the listen address and also becomes the source address of the answers. It is
    // read only when everything before it was valid.
    if (valid && parser.isSet(QStringLiteral("host"))) {
        valid = sim.listenAddress.setAddress(parser.value(QStringLiteral("host")));
        sim.answerFrom = sim.listenAddress;
    }
    QTextStream err(stderr);
    if (!valid) {
        err << "link71sim: invalid option value; see --help\n";
        // Exit code 2 stands for bad options; 1 stands for failing to listen.
        return 2;
    }
    sim.port = quint16(port);
    sim.answerPort = quint16(answerPort);
    // This is empty when the option is absent.
    sim.answerHost = parser.value(QStringLiteral("answer-host"));
    sim.refuse = parser.isSet(QStringLiteral("refuse"));

    Link71Simulator simulator(sim);
    if (!simulator.start()) {
        err << "link71sim: cannot listen on port " << port << "\n";
        return 1;
    }
    // Prints simulator.port() rather than the requested port value.
    err << "link71sim: listening on " << sim.listenAddress.toString() << ":" << simulator.port()
        << (sim.refuse ? " (refusing connections)" : "") << "\n";
    err.flush();

    const QString dumpFile = parser.value(QStringLiteral("dump"));
    // With no --dump the lambda only flushes. A failed write is reported and does not end the
    // program.
    const auto dump = [&] {
        if (!dumpFile.isEmpty() && !simulator.writeDump(dumpFile))
            err << "link71sim: cannot write the dump to " << dumpFile << "\n";
        err.flush();
    };

    // A signal handler may only set a flag; the event loop looks at it.
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
#ifdef SIGUSR1
    // SIGUSR1 does not exist on every platform, so the dump-on-signal hook is compiled only where
    // it does.
    std::signal(SIGUSR1, requestDump);
#endif
    // Polls every 100 ms, so a signal takes effect within about that time.
    QTimer stopPoll;
    QObject::connect(&stopPoll, &QTimer::timeout, &app, [&] {
        if (dumpRequested) {
            // The flag is cleared before dumping, so a signal that arrives during the dump asks
            // for another one.
            dumpRequested = 0;
            dump();
        }
        // The dump request is handled before quitting, and the memory is written again after exec
        // returns.
        if (stopRequested)
            QCoreApplication::quit();
    });
    stopPoll.start(100);

    const int rc = app.exec();
    // Dumps on every normal exit from the event loop, including a stop asked for by a signal, and
    // returns the loop's exit code.
    dump();
    return rc;
}

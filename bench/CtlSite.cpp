/*
 * Sets up a bench site of simulated communication computers and runs the control tool against it
 * as a child process. The constructor starts one simulator per loopback address, all on the server
 * port the first one picks and all answering to one answer port from freeAnswerPort. writeProfile
 * and environment prepare the folder the tool reads its settings from through XDG_CONFIG_HOME and
 * XDG_DATA_HOME. ctl runs the tool with --json and sums the report's per-controller figures into a
 * CtlRun.
 */
#include "bench/CtlSite.h"

#include "base/Settings.h"
#include "base/SettingsStore.h"
#include "db/ConnectionString.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTimer>

#include <cstdio>
#include <stdexcept>

CtlSite::CtlSite(const QString &dir, int computers, const SimOptions &each)
    : m_answerPort(freeAnswerPort())
    , m_env(environment(dir))
{
    quint16 serverPort = 0;
    for (int computer = 0; computer < computers; ++computer) {
        SimOptions options = each;
        options.listenAddress = QHostAddress(computerAddress(computer));
        options.answerFrom = options.listenAddress;
        options.port = serverPort; // the first picks a free port, the others take the same
        options.answerPort = m_answerPort;
        m_sims.push_back(std::make_unique<Link71Simulator>(options));
        if (!m_sims.back()->start())
            throw std::runtime_error("a simulator could not listen on " + computerAddress(computer).toStdString());
        // The port the first simulator got becomes the one every later simulator must listen on;
        // if any of them cannot start, the constructor throws.
        serverPort = m_sims.back()->port();
    }
    m_serverPort = serverPort;
}

QString CtlSite::computerAddress(int computer)
{
    return QStringLiteral("127.0.0.%1").arg(2 + computer);
}

quint16 CtlSite::freeAnswerPort()
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        const quint16 port = quint16(QRandomGenerator::global()->bounded(21000, 32000));
        // The probe closes when it leaves scope, so the port is known to be free only at that
        // moment; after 200 busy picks the search throws.
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    throw std::runtime_error("no free answer port between 21000 and 32000");
}

void CtlSite::writeProfile(const QString &dir, const QString &databaseFile)
{
    QDir(dir).mkpath(QStringLiteral("config/Brenmark"));
    QDir(dir).mkpath(QStringLiteral("data"));
    const std::unique_ptr<QSettings> settings =
        SettingsStore::openFile(dir + QStringLiteral("/config/Brenmark/Dorvalen.reg"));
    Settings::writeConnectionString(*settings, ConnectionString::forSqliteFile(databaseFile));
}

QProcessEnvironment CtlSite::environment(const QString &dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir + QStringLiteral("/data"));
    return env;
}

CtlRun CtlSite::ctl(const QStringList &arguments, int waitMs)
{
    QProcess process;
    process.setProcessEnvironment(m_env);
    QEventLoop loop;
    // Whichever comes first, the process finishing or the waitMs timer, quits the loop.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(DORVALEN_CTL),
                  arguments + QStringList{"--json", "--server-port", QString::number(m_serverPort), "--answer-port",
                                          QString::number(m_answerPort), "--listen", "127.0.0.1"});
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    loop.exec();
    CtlRun r;
    r.wallMs = clock.elapsed();
    // A process still running after waitMs is killed, and the run comes back with exitCode -1 and
    // only wallMs filled.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.exitCode = process.exitCode();
    r.report = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
    r.controllerMs = qint64(r.report.value("controllerTimeMs").toDouble());
    r.framesSent = r.report.value("framesSent").toInt();
    for (const QJsonValue &value : r.report.value("controllers").toArray()) {
        const QJsonObject c = value.toObject();
        r.controllersOwnMs += qint64(c.value("elapsedMs").toDouble());
        const QJsonObject written = c.value("written").toObject();
        r.slotsWritten += written.value("slots").toInt();
        r.wordsWritten += written.value("words").toInt();
        // A controller counts as written when its report lists at least one written slot.
        r.controllersWritten += written.value("slots").toInt() > 0 ? 1 : 0;
    }
    // Exit 1 is a controller's outcome, told in the report; 2 and above are the run's errors.
    const QByteArray errors = process.readAllStandardError();
    if (r.exitCode >= 2 && !errors.isEmpty())
        std::fprintf(stderr, "%s", errors.constData());
    return r;
}

int CtlSite::framesExecuted() const
{
    int n = 0;
    for (const auto &sim : m_sims)
        n += sim->framesExecuted();
    return n;
}

// Values bind by position in list order, one per placeholder in sql.
void RunSql(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    q.prepare(sql);
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw std::runtime_error((q.lastError().text() + QStringLiteral(": ") + sql).toStdString());
}

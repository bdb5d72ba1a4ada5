#pragma once

#include "sim/Link71Simulator.h"

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <vector>

class QSqlQuery;

// What one run of dorvalen-ctl came to.
struct CtlRun
{
    int exitCode = -1; // -1: it did not end in time and was killed
    qint64 wallMs = 0;
    qint64 controllerMs = 0;     // the report's time spent on controllers
    qint64 controllersOwnMs = 0; // the sum of every controller's own time
    int framesSent = 0;
    int slotsWritten = 0;
    int wordsWritten = 0;
    int controllersWritten = 0;
    QJsonObject report; // its --json report
};

// Communication-server computers for dorvalen-ctl, each a simulator listening and answering
// on an address of its own (127.0.0.2, 127.0.0.3, ...), all on one server port and answering
// to one answer port; dorvalen-ctl runs against them with the profile in the bench's folder.
class CtlSite
{
public:
    // each: the simulator options every computer shares (frame time, answers per connection).
    CtlSite(const QString &dir, int computers, const SimOptions &each);

    static QString computerAddress(int computer);
    // A free loopback port below the system's range of source ports, so that the answer
    // connections cannot take it.
    static quint16 freeAnswerPort();
    // The profile dorvalen-ctl reads from dir: config/Brenmark, pointing at the database file.
    static void writeProfile(const QString &dir, const QString &databaseFile);
    // The environment that makes dorvalen-ctl read the profile in dir.
    static QProcessEnvironment environment(const QString &dir);

    // Runs dorvalen-ctl with arguments and --json against the site, for at most waitMs.
    CtlRun ctl(const QStringList &arguments, int waitMs);
    // Frames every simulator has executed so far.
    int framesExecuted() const;

private:
    std::vector<std::unique_ptr<Link71Simulator>> m_sims;
    quint16 m_serverPort = 0;
    quint16 m_answerPort = 0;
    QProcessEnvironment m_env;
};

// Runs one statement with bound values; throws std::runtime_error naming it on failure.
void RunSql(QSqlQuery &q, const QString &sql, const QVariantList &values = {});

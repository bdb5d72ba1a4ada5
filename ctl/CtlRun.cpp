/*
 * One command-line run: bind the answer port, prepare the settings, database and images, run the
 * controller jobs in a local event loop with a progress line, then record writes, look up persons
 * and print the report. The listener must be open before anything else, and the setup must be
 * complete before the sync starts. A setup failure ends the run with status 2. Otherwise the
 * status comes from the report.
 */
#include "ctl/CtlRun.h"

#include "db/AuditTrail.h"
#include "db/DbError.h"
#include "db/PinCode.h"
#include "db/uDMGZ.h"
#include "link/AnswerPeers.h"
#include "link/sync/ControllerSync.h"
#include "link/ReplyListener.h"
#include "ctl/CtlCommandLine.h"
#include "ctl/CtlProgress.h"
#include "ctl/CtlReport.h"
#include "ctl/CtlSetup.h"
#include "ctl/Terminal.h"

#include <QElapsedTimer>
#include <QEventLoop>

namespace {

QString portTakenText(const CtlRequest &request, const ReplyListener &listener)
{
    // Only "address in use" gets the explanation that another copy of the program holds the port.
    // Any other error is quoted as the socket gives it.
    if (listener.listenError() == QAbstractSocket::AddressInUseError) {
        return QStringLiteral("Port %1 za odgovore Link71 servera je zauzet: program Dorvalen (ili drugi "
                              "dorvalen-ctl) je verovatno pokrenut na ovom računaru. Zatvorite ga i pokušajte "
                              "ponovo; odgovori koji mu pripadaju ne smeju se preuzeti.")
            .arg(request.answerPort);
    }
    return QStringLiteral("Port %1 za odgovore Link71 servera nije moguće otvoriti: %2")
        .arg(request.answerPort)
        .arg(listener.listenErrorString());
}

// Each distinct media ID is looked up once and cached in report.persons. The empty-slot marker is
// never looked up.
void addPersons(CtlReport &report, TdmGZ &dmGZ)
{
    for (const CtlControllerLine &line : report.controllers) {
        if (!line.outcome.comparison)
            continue;
        for (const SlotDifference &d : line.outcome.comparison->differences) {
            for (const QString &mediaId : {d.controllerMediaId, d.databaseMediaId}) {
                if (mediaId != EmptySlotText && !report.persons.contains(mediaId))
                    report.persons.insert(mediaId, FindPersonByMediaID(dmGZ, mediaId));
            }
        }
    }
}

// A write into the controllers goes on the audit trail: which ones, how many slots, the
// outcome. The write itself has happened either way; a record that fails is reported.
void recordWrite(const CtlReport &report, TdmGZ &dmGZ, QTextStream &err)
{
    // Only the two write commands are recorded here; Sync and the read-only commands are not.
    if (report.command != SyncCommand::Write && report.command != SyncCommand::WriteDifferences)
        return;
    QStringList controllers;
    QStringList written;
    int slotCount = 0;
    for (const CtlControllerLine &line : report.controllers) {
        // A type without a table has nothing to be written.
        if (line.outcome.result == ControllerOutcome::Result::NoTable)
            continue;
        controllers.append(line.id);
        slotCount += line.outcome.slotsWritten;
        // Only controllers that answered fully count as written, but the slots of every contacted
        // controller are added to the total.
        if (line.outcome.answeredFully())
            written.append(line.id);
    }
    if (controllers.isEmpty())
        return;
    // For example, with controllers 12 and 17 contacted and only 12 answering fully, the record
    // reads "nije upisano u sve; upisani: 12".
    const QString outcome = written.size() == controllers.size()
                                ? QStringLiteral("upisano")
                                : QStringLiteral("nije upisano u sve; upisani: %1").arg(written.join(QStringLiteral(", ")));
    try {
        AuditTrail::recordControllerWrite(*dmGZ.connMain, controllers, slotCount, outcome);
    } catch (const DbError &e) {
        err << "dorvalen-ctl: " << QStringLiteral("upis nije zabeležen u dnevnik izmena: ") << e.text() << "\n";
    }
}

CtlReport runSync(const CtlRequest &request, CtlSetup &setup, ReplyListener &listener, QTextStream &err)
{
    SyncOptions options;
    options.serverPort = request.serverPort;
    options.answerTimeoutMs = request.timeoutMs;
    options.sleepTimeMs = setup.sleepTimeMs;
    options.parallel = !request.sequential;
    ControllerSync sync(setup.devices, setup.selected, request.command, options);
    // Every answer the listener takes is routed to the sync, which hands it to the job waiting for
    // it or counts it as stray.
    QObject::connect(&listener, &ReplyListener::answerReceivedFrom, &sync, &ControllerSync::takeAnswer);

    // Text still pending in err is pushed out before the progress line starts writing directly to
    // stderr.
    err.flush();
    CtlProgress progress(stderr, int(sync.jobs().size()), IsTerminal(stderr));
    // The lambdas capture progress by reference. Using sync as the context ties the connections to
    // sync's lifetime inside this function.
    QObject::connect(&sync, &ControllerSync::jobStarted, &sync, [&](const ControllerJob *j) { progress.started(j); });
    QObject::connect(&sync, &ControllerSync::jobProgress, &sync, [&](const ControllerJob *j) { progress.advanced(j); });
    QObject::connect(&sync, &ControllerSync::jobFinished, &sync, [&](const ControllerJob *j) { progress.finished(j); });

    QEventLoop loop;
    QObject::connect(&sync, &ControllerSync::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    sync.start();
    // Start can finish at once. A quit sent before exec has no effect, so running the loop then
    // would wait for a signal that has already been emitted.
    if (!sync.isFinished())
        loop.exec();
    progress.clear();

    CtlReport report;
    report.command = request.command;
    report.details = request.details;
    report.parallel = options.parallel;
    report.timeoutMs = request.timeoutMs;
    report.computers = sync.computers();
    report.controllerTimeMs = clock.elapsed();
    report.strayAnswers = sync.strayAnswers();
    // Job i is paired with setup.selected[i], which relies on the jobs being in the same order as
    // the selected slots. A slot missing from leftOut gives an empty text.
    for (size_t i = 0; i < sync.jobs().size(); ++i) {
        const ControllerJob &job = *sync.jobs()[i];
        const TDevice &d = job.device();
        report.controllers.append({d.ID, d.Name, d.DevType, sync.computerOf(job), d.PortNum, job.outcome(),
                                   setup.leftOut.value(setup.selected[qsizetype(i)])});
    }
    return report;
}

} // namespace

int RunCtl(const CtlRequest &request, QTextStream &out, QTextStream &err)
{
    QElapsedTimer wall;
    wall.start();
    // Every failure to start a run prints the text on err, also writes the JSON error when JSON
    // was asked for, and returns 2.
    const auto fail = [&](const QString &text) {
        err << "dorvalen-ctl: " << text << "\n";
        err.flush();
        if (request.json)
            out << CtlErrorJson(text);
        return 2;
    };

    // First, so that nothing is done while the program itself waits for answers.
    ReplyListener listener(request.answerPort, request.listenAddress);
    // A taken port stops the run before the database is touched or anything is sent.
    if (!listener.Listen())
        return fail(portTakenText(request, listener));

    CtlSetup setup;
    try {
        PrepareCtl(request, setup);
    } catch (const CtlSetupError &e) {
        return fail(e.text());
    }
    for (const QString &warning : setup.warnings)
        err << "dorvalen-ctl: " << warning << "\n";
    // Answers are accepted only from the servers of the configured devices. Their addresses are
    // looked up now, before the first frame goes out.
    AllowAnswersFromServersOf(listener, setup.devices, ReplyListener::PeerLookup::Now);

    CtlReport report = runSync(request, setup, listener, err);
    // The write is recorded before the persons are looked up, so the record does not depend on the
    // details option.
    recordWrite(report, *setup.dmGZ, err);
    report.warnings = setup.warnings;
    if (request.details)
        addPersons(report, *setup.dmGZ);
    // The wall time covers the listener, the setup, the sync and the recording, but not the
    // printing of the report.
    report.wallTimeMs = wall.elapsed();
    if (request.json)
        out << CtlReportJson(report);
    else
        out << CtlReportText(report);
    out.flush();
    return CtlExitStatus(report);
}

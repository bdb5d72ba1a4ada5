#include "ctl/CtlRun.h"

#include "db/AuditTrail.h"
#include "db/ConfirmedImages.h"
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
#include "ctl/StopSignal.h"
#include "ctl/Terminal.h"

#include <QElapsedTimer>
#include <QEventLoop>

namespace {

QString portTakenText(const CtlRequest &request, const ReplyListener &listener)
{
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

// What each controller confirmed, also of a run cut short: only those words are recorded.
void recordConfirmed(const CtlRequest &request, CtlSetup &setup, const ControllerSync &sync, CtlReport &report)
{
    for (const auto &job : sync.jobs()) {
        try {
            StoreConfirmedWords(*setup.dmGZ->connMain, job->device().ID, job->outcome().confirmed);
        } catch (const DbError &e) {
            report.warnings.append(
                QStringLiteral("Potvrđeno stanje kontrolera %1 nije zapamćeno u bazi: %2").arg(job->device().ID, e.text()));
            // A sync that cannot record what it did has not done its job.
            report.confirmedNotRecorded = request.command == SyncCommand::Sync;
        }
    }
}

// A write into the controllers goes on the audit trail: which ones, how many slots, the
// outcome. The write itself has happened either way; a record that fails is reported.
void recordWrite(const CtlReport &report, TdmGZ &dmGZ, QTextStream &err)
{
    if (report.command != SyncCommand::Write && report.command != SyncCommand::WriteDifferences
        && report.command != SyncCommand::Sync)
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
        if (line.outcome.answeredFully())
            written.append(line.id);
    }
    // A sync that found nothing to write changed nothing.
    if (controllers.isEmpty() || (report.command == SyncCommand::Sync && slotCount == 0))
        return;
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
    QObject::connect(&listener, &ReplyListener::answerReceivedFrom, &sync, &ControllerSync::takeAnswer);
    for (const auto &job : sync.jobs()) {
        if (const auto it = setup.confirmed.constFind(job->device().ID); it != setup.confirmed.cend())
            job->setConfirmed(it->words);
        else if (request.command == SyncCommand::Write || request.command == SyncCommand::Sync)
            job->setConfirmed({});
    }

    err.flush();
    CtlProgress progress(stderr, int(sync.jobs().size()), IsTerminal(stderr));
    QObject::connect(&sync, &ControllerSync::jobStarted, &sync, [&](const ControllerJob *j) { progress.started(j); });
    QObject::connect(&sync, &ControllerSync::jobProgress, &sync, [&](const ControllerJob *j) { progress.advanced(j); });
    QObject::connect(&sync, &ControllerSync::jobFinished, &sync, [&](const ControllerJob *j) { progress.finished(j); });

    QEventLoop loop;
    QObject::connect(&sync, &ControllerSync::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    sync.start();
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
    for (size_t i = 0; i < sync.jobs().size(); ++i) {
        const ControllerJob &job = *sync.jobs()[i];
        const TDevice &d = job.device();
        report.controllers.append({d.ID, d.Name, d.DevType, sync.computerOf(job), d.PortNum, job.outcome(),
                                   setup.leftOut.value(setup.selected[qsizetype(i)])});
    }
    recordConfirmed(request, setup, sync, report);
    return report;
}

int failed(const CtlRequest &request, QTextStream &out, QTextStream &err, const QString &text)
{
    err << "dorvalen-ctl: " << text << "\n";
    err.flush();
    if (request.json)
        out << CtlErrorJson(text);
    return 2;
}

// The database images of the selected controllers, to tell when they change.
QByteArray imagesOf(const CtlSetup &setup)
{
    QByteArray all;
    for (int slot : setup.selected) {
        const TDevice &d = *setup.devices.Device(slot);
        all += d.ID.toUtf8() + '\0';
        all += QByteArray(reinterpret_cast<const char *>(d.DBImage.data()), qsizetype(sizeof(d.DBImage)));
    }
    return all;
}

// The setup, the controllers and the report of one run; the exit status. Images: the
// database images of the controllers worked on, as the run found them.
int runOnce(const CtlRequest &request, ReplyListener &listener, QTextStream &out, QTextStream &err,
            QByteArray *images = nullptr)
{
    QElapsedTimer wall;
    wall.start();
    CtlSetup setup;
    try {
        PrepareCtl(request, setup);
    } catch (const CtlSetupError &e) {
        return failed(request, out, err, e.text());
    }
    if (images)
        *images = imagesOf(setup);
    for (const QString &warning : setup.warnings)
        err << "dorvalen-ctl: " << warning << "\n";
    AllowAnswersFromServersOf(listener, setup.devices, ReplyListener::PeerLookup::Now);

    CtlReport report = runSync(request, setup, listener, err);
    recordWrite(report, *setup.dmGZ, err);
    report.warnings = setup.warnings + report.warnings;
    if (request.details)
        addPersons(report, *setup.dmGZ);
    report.wallTimeMs = wall.elapsed();
    if (request.json)
        out << CtlReportJson(report);
    else
        out << CtlReportText(report);
    out.flush();
    return CtlExitStatus(report);
}

// sync --watch: a sync whenever the database images differ from those of the last sync
// that went through; one that did not is tried again at the next look.
int watch(const CtlRequest &request, ReplyListener &listener, QTextStream &out, QTextStream &err)
{
    StopSignal stop;
    QByteArray synced;
    int status = 0;
    while (!stop.requested()) {
        CtlRequest look = request;
        look.command = SyncCommand::Verify; // images only: nothing is sent for a look
        QByteArray now;
        {
            CtlSetup setup;
            try {
                PrepareCtl(look, setup);
                now = imagesOf(setup);
            } catch (const CtlSetupError &e) {
                err << "dorvalen-ctl: " << e.text() << "\n";
                err.flush();
            }
        }
        if (!now.isEmpty() && now != synced) {
            QByteArray used;
            status = runOnce(request, listener, out, err, &used);
            if (status == 0)
                synced = used;
        }
        stop.wait(request.watchSeconds.value_or(1) * 1000);
    }
    err << "dorvalen-ctl: zaustavljen\n";
    err.flush();
    return status;
}

} // namespace

int RunCtl(const CtlRequest &request, QTextStream &out, QTextStream &err)
{
    // First, so that nothing is done while the program itself waits for answers.
    ReplyListener listener(request.answerPort, request.listenAddress);
    if (!listener.Listen())
        return failed(request, out, err, portTakenText(request, listener));
    if (request.watchSeconds)
        return watch(request, listener, out, err);
    return runOnce(request, listener, out, err);
}

/*
 * Turns a CtlReport into a Serbian text report or an indented JSON document, and derives the exit
 * status from it. For each controller the text either gives the failure from failureText or, when
 * that is empty, the command's result from answeredText. The JSON uses stable English names from
 * the small enum mappers instead. CtlControllerOk is the one test behind the exit status, the text
 * tallies and the JSON "ok" field, so all three agree.
 */
#include "ctl/CtlReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Result = ControllerOutcome::Result;

// Whole seconds keep no decimals and others keep two: 3000 gives "3 s", 2500 gives "2,50 s" and
// 1234 gives "1,23 s".
QString seconds(qint64 ms)
{
    // Serbian writes a decimal comma.
    return QString::number(double(ms) / 1000.0, 'f', ms % 1000 == 0 ? 0 : 2).replace(u'.', u',') + QStringLiteral(" s");
}

// Write and WriteDifferences share the name "write"; the JSON tells them apart with
// "onlyDifferences". The row commands give an empty name.
QString commandName(SyncCommand command)
{
    switch (command) {
    case SyncCommand::Status:
        return QStringLiteral("status");
    case SyncCommand::Verify:
        return QStringLiteral("verify");
    case SyncCommand::Write:
    case SyncCommand::WriteDifferences:
        return QStringLiteral("write");
    case SyncCommand::Sync:
        return QStringLiteral("sync");
    case SyncCommand::ReadRows:
    case SyncCommand::WriteRows:
        break; // the windows' commands
    }
    return {};
}

// These are the machine-readable values of the JSON "result" field, one for each Result.
QString resultName(Result result)
{
    switch (result) {
    case Result::Ok:
        return QStringLiteral("ok");
    case Result::Differs:
        return QStringLiteral("differs");
    case Result::NoAnswer:
        return QStringLiteral("no-answer");
    case Result::Incomplete:
        return QStringLiteral("incomplete");
    case Result::Unreachable:
        return QStringLiteral("unreachable");
    case Result::UnknownComputer:
        return QStringLiteral("unknown-computer");
    case Result::NoTable:
        return QStringLiteral("no-table");
    case Result::BadId:
        return QStringLiteral("bad-id");
    case Result::GivenUp:
        return QStringLiteral("given-up");
    case Result::Stopped:
        return QStringLiteral("stopped");
    }
    return {};
}

// Same maps to an empty string.
QString kindName(SlotDifference::Kind kind)
{
    switch (kind) {
    case SlotDifference::Kind::Differ:
        return QStringLiteral("differ");
    case SlotDifference::Kind::MissingFromController:
        return QStringLiteral("missing-from-controller");
    case SlotDifference::Kind::ExtraInController:
        return QStringLiteral("extra-in-controller");
    case SlotDifference::Kind::Same:
        break;
    }
    return {};
}

// The four counts always appear in this order: match, differ, missing from the controller, extra
// in the controller.
QString slotCounts(const TableComparison &c)
{
    return QStringLiteral("slaže se %1, razlikuje se %2, nedostaje u kontroleru %3, višak u kontroleru %4")
        .arg(c.match)
        .arg(c.differ)
        .arg(c.missingFromController)
        .arg(c.extraInController);
}

// What went wrong with a controller that did not answer in full; empty when it did.
QString failureText(const CtlReport &report, const CtlControllerLine &line)
{
    const ControllerOutcome &o = line.outcome;
    switch (o.result) {
    // Both timeout cases quote the answer timeout of the run, not a time measured for this
    // controller.
    case Result::NoAnswer:
        return QStringLiteral("nije odgovorio u roku od %1").arg(seconds(report.timeoutMs));
    case Result::Incomplete:
        return QStringLiteral("prestao da odgovara: stiglo je %1 od %2 odgovora, zatim ništa %3")
            .arg(o.answered)
            .arg(o.expected)
            .arg(seconds(report.timeoutMs));
    case Result::Unreachable:
        return QStringLiteral("Link71 na računaru %1 nije dostupan").arg(line.computer);
    case Result::UnknownComputer:
        return QStringLiteral("računar %1 nije pronađen na mreži").arg(line.computer);
    case Result::NoTable:
        return QStringLiteral("tip bez memorijske tabele, preskočen");
    case Result::BadId:
        return QStringLiteral("ID kontrolera nije ceo broj, preskočen");
    case Result::GivenUp:
        return QStringLiteral("preskočen: Link71 na računaru %1 nije poslao sve odgovore za prethodni kontroler, "
                              "a kasni odgovori ne smeju se pripisati ovom")
            .arg(line.computer);
    case Result::Stopped:
        return QStringLiteral("prekinut");
    // An empty text here makes CtlReportText fall back to answeredText.
    case Result::Ok:
    case Result::Differs:
        break;
    }
    return {};
}

// This is only used when failureText is empty, that is for Ok and Differs. Verify and
// WriteDifferences dereference o.comparison, so they expect it to be set.
QString answeredText(SyncCommand command, const ControllerOutcome &o)
{
    switch (command) {
    case SyncCommand::Status:
        return o.statusText;
    case SyncCommand::Verify:
        return (o.result == Result::Ok ? QStringLiteral("slaže se; ") : QStringLiteral("razlikuje se; "))
               + slotCounts(*o.comparison);
    case SyncCommand::Write:
        if (o.result == Result::Ok)
            return QStringLiteral("upisan; %1 slotova, %2 reči, kontroler je potvrdio svaku")
                .arg(o.slotsWritten)
                .arg(o.wordsWritten);
        // Any result other than Ok after a Write means some written words came back different.
        return QStringLiteral("upisan, ali kontroler javlja drugu vrednost za %1 od %2 upisanih reči")
            .arg(o.wordsNotHeld)
            .arg(o.wordsWritten);
    case SyncCommand::WriteDifferences: {
        const QString before = QStringLiteral(" (pre upisa: %1)").arg(slotCounts(*o.comparison));
        // No slots written means nothing differed before the write. The counts from before the
        // write are appended in every branch.
        if (o.slotsWritten == 0)
            return QStringLiteral("slaže se, ništa nije upisano") + before;
        if (o.result == Result::Ok)
            return QStringLiteral("upisano %1 slotova koji su se razlikovali, pročitani su ponovo i slažu se")
                       .arg(o.slotsWritten)
                   + before;
        return QStringLiteral("upisano %1 slotova koji su se razlikovali, ali se posle upisa %2 i dalje ne slaže")
                   .arg(o.slotsWritten)
                   .arg(o.confirmation ? int(o.confirmation->differences.size()) : o.slotsWritten)
               + before;
    }
    case SyncCommand::Sync: {
        // This prefix goes into each of the three texts below through their %1.
        const QString read = o.readWhole ? QStringLiteral("tabela pročitana cela, ") : QString();
        if (o.slotsWritten == 0)
            return QStringLiteral("u skladu sa bazom, %1ništa nije upisano (%2 okvira)").arg(read).arg(o.framesSent);
        if (o.result == Result::Ok)
            return QStringLiteral("%1upisano %2 slotova koji su se razlikovali, kontroler je potvrdio svaku reč (%3 okvira)")
                .arg(read)
                .arg(o.slotsWritten)
                .arg(o.framesSent);
        return QStringLiteral("%1upisano %2 slotova, ali kontroler javlja drugu vrednost za %3 reči")
            .arg(read)
            .arg(o.slotsWritten)
            .arg(o.wordsNotHeld);
    }
    case SyncCommand::ReadRows:
    case SyncCommand::WriteRows:
        break;
    }
    return {};
}

QString mediaIdWithPerson(const CtlReport &report, const QString &mediaId)
{
    // An empty slot shows as "prazno" rather than its marker text.
    if (mediaId == EmptySlotText)
        return QStringLiteral("prazno");
    const QString person = report.persons.value(mediaId);
    // A media ID with no person in the lookup is shown bare; otherwise it is shown as "ID
    // (person)".
    return person.isEmpty() ? mediaId : QStringLiteral("%1 (%2)").arg(mediaId, person);
}

QString differenceLine(const CtlReport &report, const SlotDifference &d)
{
    // Built once. Same has no entry, so value() gives an empty kind for it.
    static const QHash<SlotDifference::Kind, QString> kinds = {
        {SlotDifference::Kind::Differ, QStringLiteral("razlikuje se")},
        {SlotDifference::Kind::MissingFromController, QStringLiteral("nedostaje u kontroleru")},
        {SlotDifference::Kind::ExtraInController, QStringLiteral("višak u kontroleru")},
    };
    // Only table 2 gets the " druge tabele" suffix, for example "  red 17 druge tabele [razlikuje
    // se]: u kontroleru ..., u bazi ...".
    return QStringLiteral("  red %1%2 [%3]: u kontroleru %4, u bazi %5\n")
        .arg(d.number)
        .arg(d.table == 2 ? QStringLiteral(" druge tabele") : QString())
        .arg(kinds.value(d.kind), mediaIdWithPerson(report, d.controllerMediaId),
             mediaIdWithPerson(report, d.databaseMediaId));
}

QJsonObject countsJson(const TableComparison &c)
{
    return {{QStringLiteral("match"), c.match},
            {QStringLiteral("differ"), c.differ},
            {QStringLiteral("missingFromController"), c.missingFromController},
            {QStringLiteral("extraInController"), c.extraInController}};
}

// Each difference keeps both media IDs as they are. A person missing from the lookup comes out as
// an empty string.
QJsonArray differencesJson(const CtlReport &report, const TableComparison &c)
{
    QJsonArray out;
    for (const SlotDifference &d : c.differences) {
        out.append(QJsonObject{{QStringLiteral("row"), d.number},
                               {QStringLiteral("table"), d.table},
                               {QStringLiteral("kind"), kindName(d.kind)},
                               {QStringLiteral("controllerMediaId"), d.controllerMediaId},
                               {QStringLiteral("databaseMediaId"), d.databaseMediaId},
                               {QStringLiteral("controllerPerson"), report.persons.value(d.controllerMediaId)},
                               {QStringLiteral("databasePerson"), report.persons.value(d.databaseMediaId)}});
    }
    return out;
}

QJsonObject controllerJson(const CtlReport &report, const CtlControllerLine &line)
{
    const ControllerOutcome &o = line.outcome;
    // These fields are present for every controller; those below depend on the command and the
    // outcome.
    QJsonObject c{{QStringLiteral("id"), line.id},
                  {QStringLiteral("name"), line.name},
                  {QStringLiteral("type"), line.type},
                  {QStringLiteral("computer"), line.computer},
                  {QStringLiteral("port"), line.port},
                  {QStringLiteral("result"), resultName(o.result)},
                  {QStringLiteral("ok"), CtlControllerOk(line)},
                  {QStringLiteral("framesSent"), o.framesSent},
                  {QStringLiteral("answers"), o.answers},
                  {QStringLiteral("elapsedMs"), double(o.elapsedMs)}};
    // Answer counts are given only for a controller that was contacted and fell short. NoTable and
    // BadId are reported as skipped before any answers, so they have none.
    if (!o.answeredFully() && o.result != Result::NoTable && o.result != Result::BadId) {
        c.insert(QStringLiteral("expectedAnswers"), o.expected);
        c.insert(QStringLiteral("answered"), o.answered);
    }
    // A status text is only meaningful once the whole status answer arrived.
    if (report.command == SyncCommand::Status && o.answeredFully())
        c.insert(QStringLiteral("status"), o.statusText);
    if (o.comparison) {
        c.insert(QStringLiteral("slots"), countsJson(*o.comparison));
        // The per-slot list is as long as the differences, so it is added only with details. The
        // counts are always added.
        if (report.details)
            c.insert(QStringLiteral("differences"), differencesJson(report, *o.comparison));
    }
    if (report.command == SyncCommand::Sync)
        c.insert(QStringLiteral("readWhole"), o.readWhole);
    // The written block appears for every writing command, with zeros when nothing was written.
    if (report.command == SyncCommand::Write || report.command == SyncCommand::WriteDifferences
        || report.command == SyncCommand::Sync) {
        c.insert(QStringLiteral("written"), QJsonObject{{QStringLiteral("slots"), o.slotsWritten},
                                                        {QStringLiteral("words"), o.wordsWritten},
                                                        {QStringLiteral("wordsNotHeld"), o.wordsNotHeld}});
    }
    // This is present only when the controller was read again after the write.
    if (o.confirmation)
        c.insert(QStringLiteral("confirmed"), countsJson(*o.confirmation));
    if (!line.leftOut.isEmpty())
        c.insert(QStringLiteral("leftOut"), line.leftOut);
    return c;
}

} // namespace

// A controller is ok only when nothing was left out of its image and its result is Ok or NoTable.
// Differs, every failure and any left-out text all make it not ok.
bool CtlControllerOk(const CtlControllerLine &line)
{
    // An image cut short matches a table that lacks part of what the database grants.
    return line.leftOut.isEmpty() && (line.outcome.result == Result::Ok || line.outcome.result == Result::NoTable);
}

// A confirmation that could not be recorded gives 1 even when every controller is ok. An empty
// controller list gives 0.
int CtlExitStatus(const CtlReport &report)
{
    if (report.confirmedNotRecorded)
        return 1;
    for (const CtlControllerLine &line : report.controllers) {
        if (!CtlControllerOk(line))
            return 1;
    }
    return 0;
}

QString CtlReportText(const CtlReport &report)
{
    QString out;
    int ok = 0;
    int differ = 0;
    int silent = 0;
    for (const CtlControllerLine &line : report.controllers) {
        const ControllerOutcome &o = line.outcome;
        const QString failure = failureText(report, line);
        // The four-string arg fills %1 to %4 in one pass, then the port fills %5 and the text
        // fills %6. An example is "Kontroler 12 (name, type, computer COM3): ...".
        out += QStringLiteral("Kontroler %1 (%2, %3, %4 COM%5): %6\n")
                   .arg(line.id, line.name, line.type, line.computer)
                   .arg(line.port)
                   .arg(failure.isEmpty() ? answeredText(report.command, o) : failure);
        // Each left-out entry is one line of leftOut; blank lines are dropped.
        for (const QString &leftOut : line.leftOut.split(u'\n', Qt::SkipEmptyParts))
            out += QStringLiteral("  nije u redu, iz baze je izostavljeno: ") + leftOut + u'\n';
        if (report.details && o.comparison) {
            for (const SlotDifference &d : o.comparison->differences)
                out += differenceLine(report, d);
        }
        // A type without a table was passed over, not found in order.
        if (o.result == Result::NoTable)
            ++silent;
        else if (CtlControllerOk(line))
            ++ok;
        else if (o.answeredFully())
            ++differ;
        else
            ++silent;
    }
    out += QStringLiteral("Kontrolera: %1; u redu: %2; razlikuje se: %3; bez odgovora ili preskočeno: %4.\n")
               .arg(report.controllers.size())
               .arg(ok)
               .arg(differ)
               .arg(silent);
    // These are answers that arrived while no job was waiting for them.
    out += QStringLiteral("Odgovora koje nijedan kontroler nije čekao: %1.\n").arg(report.strayAnswers);
    out += QStringLiteral("Vreme: %1 (rad sa kontrolerima %2); računara: %3, %4.\n")
               .arg(seconds(report.wallTimeMs), seconds(report.controllerTimeMs))
               .arg(report.computers)
               .arg(report.parallel ? QStringLiteral("obrađeni paralelno") : QStringLiteral("jedan po jedan"));
    return out;
}

// The frames are summed over the controllers, because the report holds no run-wide total.
QByteArray CtlReportJson(const CtlReport &report)
{
    QJsonArray controllers;
    int framesSent = 0;
    for (const CtlControllerLine &line : report.controllers) {
        controllers.append(controllerJson(report, line));
        framesSent += line.outcome.framesSent;
    }
    // exitStatus is computed here from the same report, so the JSON carries the value the process
    // returns.
    const QJsonObject root{{QStringLiteral("command"), commandName(report.command)},
                           {QStringLiteral("onlyDifferences"), report.command == SyncCommand::WriteDifferences},
                           {QStringLiteral("parallel"), report.parallel},
                           {QStringLiteral("computers"), report.computers},
                           {QStringLiteral("timeoutMs"), report.timeoutMs},
                           {QStringLiteral("wallTimeMs"), double(report.wallTimeMs)},
                           {QStringLiteral("controllerTimeMs"), double(report.controllerTimeMs)},
                           {QStringLiteral("framesSent"), framesSent},
                           {QStringLiteral("strayAnswers"), report.strayAnswers},
                           {QStringLiteral("exitStatus"), CtlExitStatus(report)},
                           {QStringLiteral("warnings"), QJsonArray::fromStringList(report.warnings)},
                           {QStringLiteral("controllers"), controllers}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QByteArray CtlErrorJson(const QString &error)
{
    // The fixed 2 matches the status RunCtl returns when a run cannot be made.
    return QJsonDocument(QJsonObject{{QStringLiteral("exitStatus"), 2}, {QStringLiteral("error"), error}})
        .toJson(QJsonDocument::Indented);
}

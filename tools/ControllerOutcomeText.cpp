/*
 * Turns a finished controller job into the one line the operator reads about it. The result
 * decides the text; only an answered job (Ok or Differs) also looks at the command to say what was
 * checked, read or written.
 */
#include "tools/ControllerOutcomeText.h"

#include "link/devices/TDevice.h"

QString ControllerLabel(const TDevice &device)
{
    return device.ID + QStringLiteral(" - ") + device.Name;
}

QString SecondsText(int ms)
{
    // One decimal only when the milliseconds are not whole seconds, with a comma as the decimal
    // mark: 15000 gives "15 s" and 1500 gives "1,5 s".
    return QString::number(double(ms) / 1000.0, 'f', ms % 1000 == 0 ? 0 : 1).replace(u'.', u',')
           + QStringLiteral(" s");
}

namespace {

QString answeredText(const ControllerJob &job)
{
    const ControllerOutcome &o = job.outcome();
    switch (job.command()) {
    case SyncCommand::Status:
        return QStringLiteral("odgovara (%1)").arg(o.statusText);
    case SyncCommand::Verify: {
        // A verify without a comparison counts as matching the database.
        if (!o.comparison || o.comparison->clean())
            return QStringLiteral("slaže se sa bazom");
        return QStringLiteral("razlikuje se od baze u %1 redova").arg(o.comparison->differences.size());
    }
    case SyncCommand::ReadRows:
        return QStringLiteral("pročitano");
    case SyncCommand::Write:
    case SyncCommand::WriteRows:
    case SyncCommand::WriteDifferences:
    case SyncCommand::Sync:
        // A write where the controller reports some words back differently still gives the written
        // row count, followed by the number of such words.
        if (o.wordsNotHeld > 0)
            return QStringLiteral("upisano redova: %1, ali kontroler javlja drugu vrednost za %2 reči")
                .arg(o.slotsWritten)
                .arg(o.wordsNotHeld);
        return QStringLiteral("upisano redova: %1").arg(o.slotsWritten);
    }
    // Reached only for a command value outside the cases, and gives an empty text.
    return QString();
}

} // namespace

QString OutcomeText(const ControllerJob &job, int timeoutMs, const QString &computer)
{
    using Result = ControllerOutcome::Result;
    const ControllerOutcome &o = job.outcome();
    switch (o.result) {
    case Result::Ok:
    case Result::Differs:
        return answeredText(job);
    // Only NoAnswer uses the time-out; only Unreachable, UnknownComputer and GivenUp use the
    // computer name.
    case Result::NoAnswer:
        return QStringLiteral("nije odgovorio u roku od %1").arg(SecondsText(timeoutMs));
    case Result::Incomplete:
        return QStringLiteral("prestao da odgovara: stiglo je %1 od %2 odgovora").arg(o.answered).arg(o.expected);
    case Result::Unreachable:
        return QStringLiteral("Link71 na računaru %1 nije dostupan").arg(computer);
    case Result::UnknownComputer:
        return QStringLiteral("računar %1 nije pronađen na mreži").arg(computer);
    case Result::NoTable:
        return QStringLiteral("tip bez memorijske tabele, preskočen");
    case Result::BadId:
        return QStringLiteral("ID kontrolera nije ceo broj, preskočen");
    case Result::GivenUp:
        return QStringLiteral("preskočen: Link71 na računaru %1 nije poslao sve odgovore za prethodni kontroler")
            .arg(computer);
    case Result::Stopped:
        return QStringLiteral("prekinut");
    }
    return QString();
}

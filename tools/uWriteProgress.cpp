/*
 * Writes every writable controller of the device table, one after another, with one bar for the
 * current controller and one for the whole run. opened schedules activate, which plans the run,
 * loads the images in the background and starts TimerWrite. Each TimerWrite tick skips unwritable
 * slots and submits a Write ControllerJob for the next one. The engine's jobProgress and
 * jobFinished move the bars and the run forward, while TimerCheck ends the run after StallChecks
 * ticks without progress. Each path that ends the run goes through finish, after which Execute
 * records the run and the confirmed words, and shows a summary of each controller's fate.
 */
#include "tools/uWriteProgress.h"

#include "db/AuditTrail.h"
#include "db/ConfirmedWordsWriter.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "link/devices/BackgroundImageLoad.h"
#include "link/devices/DeviceTable.h"
#include "link/devices/TableRules.h"
#include "link/sync/ControllerEngine.h"
#include "link/transport/CommandLink.h"
#include "tools/ControllerOutcomeText.h"
#include "tools/TextReportDialog.h"
#include "widgets/MessageBoxes.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcWriteProgress, "dorvalen.writeprogress")

namespace {

// Text for a slot that has a table but an ID that is not a whole number.
QString notANumberWarning(const TDevice &device)
{
    return QStringLiteral("Kontroler %1 (%2): ID kontrolera nije ceo broj i kontroler neće biti upisan.")
        .arg(device.ID, device.Name);
}

} // namespace

// The summary dialog is parented to parent rather than to this window, so it can stay shown after
// this window closes. The destructor deletes it.
TfrmWriteProgress::TfrmWriteProgress(TDeviceTable &devices, DbConnection &database, QWidget *parent)
    : FixedDialog(QStringLiteral("frmWriteProgress"), QStringLiteral("Upis u kontrolere"), parent),
      m_devices(devices),
      m_database(database),
      TimerWrite(new QTimer(this)),
      TimerCheck(new QTimer(this)),
      m_summaryDialog(new TextReportDialog(QStringLiteral("frmWriteSummary"), SummaryCaption, parent))
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Without a title bar the window needs an edge of its own.
    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto *column = new QVBoxLayout(frame);
    auto label = [&](const QString &name, const QString &text) {
        auto *l = new QLabel(text, frame);
        l->setObjectName(name);
        column->addWidget(l);
        return l;
    };
    auto bar = [&](const QString &name) {
        auto *b = new QProgressBar(frame);
        b->setObjectName(name);
        b->setMinimumWidth(360);
        b->setValue(0);
        column->addWidget(b);
        return b;
    };
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Upis u kontrolere ..."));
    lblDevice = label(QStringLiteral("lblDevice"), QStringLiteral("Kontroler 1"));
    ProgressBar1 = bar(QStringLiteral("ProgressBar1"));
    lblAllDevices = label(QStringLiteral("lblAllDevices"), QStringLiteral("Svi kontroleri"));
    ProgressBar2 = bar(QStringLiteral("ProgressBar2"));
    btnStop = new QPushButton(QStringLiteral("Prekini"), frame);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    // Keeps the stop button from becoming the default button.
    btnStop->setAutoDefault(false);
    connect(btnStop, &QPushButton::clicked, this, &TfrmWriteProgress::stopRun);
    column->addWidget(btnStop, 0, Qt::AlignRight);
    body()->addWidget(frame);

    TimerWrite->setObjectName(QStringLiteral("TimerWrite"));
    TimerCheck->setObjectName(QStringLiteral("TimerCheck"));
    // Both timers get their intervals here; setIntervals can change them before a run.
    setIntervals(WriteIntervalMs, CheckIntervalMs);
    connect(TimerWrite, &QTimer::timeout, this, &TfrmWriteProgress::TimerWriteTimer);
    connect(TimerCheck, &QTimer::timeout, this, &TfrmWriteProgress::TimerCheckTimer);
}

TfrmWriteProgress::~TfrmWriteProgress()
{
    // Deleted explicitly, since its Qt parent is not this window.
    delete m_summaryDialog;
}

void TfrmWriteProgress::setIntervals(int writeMs, int checkMs)
{
    TimerWrite->setInterval(writeMs);
    TimerCheck->setInterval(checkMs);
}

void TfrmWriteProgress::Execute(CommandLink &link)
{
    m_link = &link;
    ControllerEngine &engine = link.Engine();
    engine.forgetGivenUp();
    const QMetaObject::Connection progress =
        connect(&engine, &ControllerEngine::jobProgress, this, &TfrmWriteProgress::jobProgress);
    const QMetaObject::Connection finished =
        connect(&engine, &ControllerEngine::jobFinished, this, &TfrmWriteProgress::jobFinished);
    // A new writer for each run. recordConfirmed does nothing without one.
    m_confirmedWriter = std::make_unique<ConfirmedWordsWriter>(m_database.connectionString());
    exec();
    // Runs before the writer is finished, using m_planned and m_written from the run.
    recordRun();
    // Answers that come after the window has closed are not its business.
    disconnect(progress);
    disconnect(finished);
    // A job still running when the window closes is cancelled on the engine.
    if (m_job && !m_job->finished())
        engine.cancel(m_job.get());
    // Stores the last job's confirmed words, which no later WriteDBEEPROM will record.
    recordConfirmed();
    // The last controller's words are in before anyone reads the states again.
    for (const QString &failure : m_confirmedWriter->finish())
        qCWarning(lcWriteProgress, "confirmed words of controller %s not recorded", qPrintable(failure));
    m_confirmedWriter.reset();
    // Shown before m_job is released; showSummary reads only m_fates, m_ending and m_load.
    showSummary();
    m_job.reset();
    m_link = nullptr;
}

void TfrmWriteProgress::centreOverParent()
{
    // Without a title bar the window system may leave it in a corner.
    adjustSize();
    // Centres over the parent's top-level window, else over the screen's available area. With
    // neither, the position is left as it is.
    const QWidget *over = parentWidget() ? parentWidget()->window() : nullptr;
    const QRect area = over ? over->frameGeometry() : (screen() ? screen()->availableGeometry() : QRect());
    if (area.isValid())
        move(area.center() - QPoint(width() / 2, height() / 2));
}

void TfrmWriteProgress::opened()
{
    centreOverParent();
    // The run starts once the window is up, inside its own event loop.
    QTimer::singleShot(0, this, &TfrmWriteProgress::activate);
}

bool TfrmWriteProgress::writable(int slot) const
{
    // A slot is written only if it holds a device with capacity and an ID that ControllerNumber
    // accepts.
    const TDevice *device = m_devices.Device(slot);
    return device && device->Capacity > 0 && ControllerNumber(device->ID);
}

void TfrmWriteProgress::activate()
{
    // Without a link there is nothing to write through.
    if (!m_link)
        return;
    // The overall bar covers every table to be written, each as its own bar does.
    int total = 0;
    QStringList notes;
    // All per-run state is reset, so each run starts from nothing.
    m_fates.clear();
    m_ending.clear();
    m_summaryText.clear();
    m_load = DBImagesLoad();
    m_planned.clear();
    m_written.clear();
    m_slotsWritten = 0;
    for (int slot = 0; slot < m_devices.Count; ++slot) {
        if (writable(slot)) {
            // The overall total is the sum of each planned device's TableEnd. For example, 100 and
            // 50 give the range 0 to 149, and no planned device gives 0 to 0.
            total += m_devices.Device(slot)->TableEnd();
            m_planned.append(m_devices.Device(slot)->ID);
        } else if (const TDevice *device = m_devices.Device(slot); device && device->Capacity > 0) {
            notes.append(notANumberWarning(*device));
            m_fates.insert(slot, {Fate::PassedOver, QStringLiteral("ID kontrolera nije ceo broj")});
        }
    }
    ProgressBar2->setRange(0, std::max(total - 1, 0));
    ProgressBar2->setValue(0);
    ProgressBar1->setValue(0);
    CurrentDevice = 0;
    // Stalls count from the start: a controller that never answers ends the run too.
    nLastPos = 0;
    StallCount = 0;
    m_devicePosition = 0;
    m_overallPosition = 0;
    const DBImagesLoad load = LoadAllDBImagesInBackground(m_devices, m_database);
    if (!load.error.isEmpty()) {
        MessageBoxes::error(this, load.error + QStringLiteral(" Upis u kontrolere nije izvršen."));
        // m_ending is still empty, so no summary follows this error.
        finish();
        return;
    }
    m_load = load;
    m_notice->show(this, load, m_devices, m_holder);
    if (!notes.isEmpty())
        MessageBoxes::warning(this, notes.join(u'\n'));
    // Active is set before the timer starts, since jobProgress and jobFinished ignore everything
    // while it is false.
    Active = true;
    TimerWrite->start();
}

void TfrmWriteProgress::TimerWriteTimer()
{
    // TimerWrite only moves to the next controller: it stops on each tick and is restarted by
    // jobFinished. TimerCheck watches for stalls meanwhile.
    TimerWrite->stop();
    TimerCheck->start();
    setDevicePosition(0);
    // Devices without a table, or without a number the frames can carry, are passed over.
    while (CurrentDevice < m_devices.Count && !writable(CurrentDevice))
        ++CurrentDevice;
    // Past the last slot the run has ended normally.
    if (CurrentDevice >= m_devices.Count) {
        TimerCheck->stop();
        m_ending = QStringLiteral("Upis u kontrolere je završen.");
        finish();
        return;
    }
    const TDevice &device = *m_devices.Device(CurrentDevice);
    lblDevice->setText(QStringLiteral("Kontroler ") + device.ID);
    // The bar counts positions 0 to TableEnd minus 1 of this device.
    ProgressBar1->setRange(0, device.TableEnd() - 1);
    WriteDBEEPROM(CurrentDevice);
}

void TfrmWriteProgress::WriteDBEEPROM(int slot)
{
    TDevice *device = m_devices.Device(slot);
    if (!m_link || !device)
        return;
    // The engine must not keep working on a job that is gone.
    if (m_job && !m_job->finished())
        m_link->Engine().cancel(m_job.get());
    // The previous job's words are stored before m_job is replaced.
    recordConfirmed();
    m_job = std::make_unique<ControllerJob>(*device, SyncCommand::Write);
    // Lets recordConfirmed store the new job's words once.
    m_recorded = false;
    m_link->Engine().submit(m_job.get());
}

void TfrmWriteProgress::jobProgress(const ControllerJob *job)
{
    // Ignores other jobs, any job after the run stopped, and reports with no index yet.
    if (job != m_job.get() || !Active || job->lastIndex() < 0)
        return;
    const int index = job->lastIndex();
    const int old = m_devicePosition;
    setDevicePosition(index);
    // The overall bar moves by the same step as the device bar; for example, 40 to 55 adds 15.
    // Since each controller starts at 0, the sum carries on across controllers.
    m_overallPosition += index - old;
    ProgressBar2->setValue(std::clamp(m_overallPosition, 0, ProgressBar2->maximum()));
    qCDebug(lcWriteProgress, "ProgressBar1.Max = %d, ProgressBar1.Position = %d, Addr = %d", ProgressBar1->maximum(),
            m_devicePosition, job->device().ControllerAddress(index));
}

void TfrmWriteProgress::jobFinished(const ControllerJob *job)
{
    // Signals after abandon or finish, or for a replaced job, are ignored.
    if (job != m_job.get() || !Active)
        return;
    recordConfirmed();
    using Result = ControllerOutcome::Result;
    // Only Ok and Differs move on, and only Unreachable and UnknownComputer end the run here.
    // Every other result returns and leaves the end to TimerCheck.
    switch (job->outcome().result) {
    case Result::Ok:
    case Result::Differs:
        // Every word answered: the controller is written.
        noteCurrent(Fate::Written, job->outcome().wordsNotHeld > 0
                                       ? QStringLiteral("kontroler javlja drugu vrednost za %1 reči")
                                             .arg(job->outcome().wordsNotHeld)
                                       : QString());
        m_written.append(job->device().ID);
        // Sums the capacity of the written devices, which recordRun reports.
        m_slotsWritten += job->device().Capacity;
        qCDebug(lcWriteProgress, "!!! Pokrecem upis u sledeci uredjaj");
        // The next controller starts on the next TimerWrite tick, not directly from this signal.
        ++CurrentDevice;
        TimerWrite->start();
        return;
    case Result::Unreachable:
    case Result::UnknownComputer:
        // The controllers not yet written are skipped.
        noteCurrent(Fate::Failed,
                    OutcomeText(*job, m_link->Engine().answerTimeout(), m_link->Engine().computerOf(*job)));
        m_ending = QStringLiteral("Upis u kontrolere je prekinut: Link71 nije dostupan.");
        abandon();
        m_link->CommError();
        finish();
        return;
    case Result::NoAnswer:
    case Result::Incomplete:
    case Result::GivenUp:
        // The stall check ends the run; it counts on.
    case Result::NoTable:
    case Result::BadId:
    case Result::Stopped:
        return;
    }
}

void TfrmWriteProgress::recordConfirmed()
{
    // Also of a write cut short: only the words the controller answered for.
    if (!m_job || m_recorded || !m_confirmedWriter)
        return;
    m_recorded = true;
    m_confirmedWriter->store(m_job->device().ID, m_job->outcome().confirmed);
}

void TfrmWriteProgress::TimerCheckTimer()
{
    qCDebug(lcWriteProgress, "Check: ProgressBar1.Position = %d, nLastPos = %d", m_devicePosition, nLastPos);
    // StallCount ticks in a row without change end the run. With StallChecks 3, the third
    // unchanged tick ends it, since StallCount reaches 2 before the test passes.
    if (m_overallPosition == nLastPos) {
        if (StallCount == StallChecks - 1) {
            // Read before abandon cancels the job.
            const int answered = m_job ? m_job->stepAnswered() : 0;
            const int expected = m_job ? m_job->stepExpected() : 0;
            abandon();
            const TDevice *device = m_devices.Device(CurrentDevice);
            const QString silent = device ? QStringLiteral("Kontroler %1 ne odgovara.").arg(ControllerLabel(*device))
                                          : QString();
            noteCurrent(Fate::Failed, QStringLiteral("ne odgovara (potvrđeno %1 od %2 reči)").arg(answered).arg(expected));
            m_ending = QStringLiteral("Upis u kontrolere je prekinut: Prekid komunikacije.");
            // The stall's own text first, then which controller it was.
            MessageBoxes::error(this, silent.isEmpty() ? StallText : StallText + u'\n' + silent);
            // The link's listener is closed and opened again before the run ends.
            if (m_link) {
                m_link->CloseListener();
                m_link->Listen();
            }
            finish();
            return;
        }
        ++StallCount;
    } else {
        StallCount = 0;
    }
    // Every tick remembers the position for the next comparison.
    nLastPos = m_overallPosition;
}

void TfrmWriteProgress::stopRun()
{
    // After the run has ended, the button does nothing.
    if (!Active)
        return;
    // A fate is noted only while a job is in flight for a slot inside the table.
    if (m_job && !m_job->finished() && CurrentDevice < m_devices.Count)
        noteCurrent(Fate::Failed, QStringLiteral("prekinut: kontroler je potvrdio %1 od %2 reči")
                                      .arg(m_job->stepAnswered())
                                      .arg(m_job->stepExpected()));
    m_ending = QStringLiteral("Upis u kontrolere je prekinut na zahtev operatera.");
    abandon();
    finish();
}

void TfrmWriteProgress::noteCurrent(Fate fate, const QString &why)
{
    // A later fate for the same slot replaces the earlier one.
    m_fates.insert(CurrentDevice, {fate, why});
}

void TfrmWriteProgress::showSummary()
{
    // A run that never started (the images could not be read) has told its error already.
    if (m_ending.isEmpty())
        return;
    QStringList written;
    QStringList notWritten;
    // Only slots with a table are listed. Written ones go first with any remark; every other slot
    // gets its reason, or "nije započet" when none was noted.
    for (int slot = 0; slot < m_devices.Count; ++slot) {
        const TDevice *device = m_devices.Device(slot);
        if (!device || device->Capacity == 0)
            continue;
        const auto fate = m_fates.constFind(slot);
        const QString name = QStringLiteral("  ") + ControllerLabel(*device);
        if (fate != m_fates.constEnd() && fate->first == Fate::Written)
            written.append(fate->second.isEmpty() ? name : name + QStringLiteral(": ") + fate->second);
        else
            notWritten.append(name + QStringLiteral(": ")
                              + (fate == m_fates.constEnd() ? QStringLiteral("nije započet") : fate->second));
    }
    QStringList lines{QStringLiteral("Upisani kontroleri (%1):").arg(written.size())};
    lines += written;
    lines.append(QStringLiteral("Nisu upisani (%1):").arg(notWritten.size()));
    lines += notWritten;
    // Media IDs that did not fit the controllers' memory are appended last.
    if (!m_load.notFitted.isEmpty()) {
        lines.append(QStringLiteral("Media ID-jevi koji nisu stali u memoriju kontrolera:"));
        lines.append(LeftOutNotice::personsLeftOut(m_load, m_devices, m_holder));
    }
    m_summaryText = lines.join(u'\n');
    m_summaryDialog->showReport(m_ending, m_summaryText);
}

void TfrmWriteProgress::abandon()
{
    // Stops the run but leaves the window open; finish is what closes it.
    Active = false;
    TimerWrite->stop();
    TimerCheck->stop();
    // Nothing more of this controller is sent; its late answers drain.
    if (m_link && m_job && !m_job->finished())
        m_link->Engine().cancel(m_job.get());
}

void TfrmWriteProgress::setDevicePosition(int position)
{
    m_devicePosition = position;
    ProgressBar1->setValue(std::clamp(position, 0, ProgressBar1->maximum()));
}

void TfrmWriteProgress::finish()
{
    Active = false;
    TimerWrite->stop();
    TimerCheck->stop();
    // done is called only while the window is shown.
    if (isVisible())
        done(QDialog::Accepted);
}

void TfrmWriteProgress::recordRun()
{
    // A run with nothing planned leaves no audit entry.
    if (m_planned.isEmpty())
        return;
    // When fewer were written than planned, the entry lists the IDs that were written.
    const QString outcome = m_written.size() == m_planned.size()
                                ? QStringLiteral("upisano")
                                : QStringLiteral("prekinuto; upisani: %1").arg(m_written.join(QStringLiteral(", ")));
    try {
        AuditTrail::recordControllerWrite(m_database, m_planned, m_slotsWritten, outcome);
    } catch (const DbError &e) {
        MessageBoxes::error(this, QStringLiteral("Upis u kontrolere nije zabeležen u dnevnik izmena: ") + e.text());
    }
}

void TfrmWriteProgress::closeEvent(QCloseEvent *event)
{
    // Ignoring close keeps the window up until the run ends.
    event->ignore();
}

// Left empty so Escape cannot end the run; only finish closes the window.
void TfrmWriteProgress::reject()
{
}

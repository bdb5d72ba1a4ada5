/*
 * Runs one ControllerJob on the shared controller engine for each order whose slot holds a device,
 * and owns those jobs while the engine works on them. The engine's jobFinished is filtered to this
 * run's jobs and counted; when the count reaches the number of jobs, running ends and finished is
 * emitted once. start cancels any earlier jobs first, and the destructor clears running before
 * cancelling, so signals that arrive later are ignored.
 */
#include "tools/AllControllersRun.h"

#include "link/devices/DeviceTable.h"
#include "link/sync/ControllerEngine.h"
#include "tools/ControllerOutcomeText.h"

#include <QTimer>

#include <algorithm>

AllControllersRun::AllControllersRun(ControllerEngine &engine, TDeviceTable &devices, QObject *parent)
    : QObject(parent), m_engine(engine), m_devices(devices)
{
    connect(&m_engine, &ControllerEngine::jobFinished, this, &AllControllersRun::jobDone);
}

AllControllersRun::~AllControllersRun()
{
    m_running = false; // nobody is told of an end that comes with the window's own
    cancel();
}

void AllControllersRun::start(const QList<Order> &orders)
{
    // Earlier jobs are cancelled before clear destroys them, so the engine is not left working on
    // freed jobs.
    cancel();
    m_jobs.clear();
    m_finished = 0;
    for (const Order &order : orders) {
        // Slots without a device are skipped: three orders with one empty slot give two jobs, and
        // finished follows the second.
        if (TDevice *device = m_devices.Device(order.slot))
            m_jobs.push_back(std::make_unique<ControllerJob>(*device, order.command, order.rows));
    }
    m_running = true;
    m_engine.forgetGivenUp();
    if (m_jobs.empty()) {
        // Nothing to wait for: the caller hears of the end from its event loop, as always.
        QTimer::singleShot(0, this, [this] {
            m_running = false;
            emit finished();
        });
        return;
    }
    for (const std::unique_ptr<ControllerJob> &job : m_jobs)
        m_engine.submit(job.get());
}

void AllControllersRun::cancel()
{
    for (const std::unique_ptr<ControllerJob> &job : m_jobs) {
        if (!job->finished())
            m_engine.cancel(job.get());
    }
}

void AllControllersRun::jobDone(const ControllerJob *job)
{
    // The engine's signal also reports jobs that belong to other users; those are ignored, and so
    // are jobs that end once running has been cleared.
    const bool ours = std::any_of(m_jobs.begin(), m_jobs.end(),
                                  [job](const std::unique_ptr<ControllerJob> &j) { return j.get() == job; });
    if (!ours || !m_running)
        return;
    emit jobFinished(job);
    if (++m_finished == int(m_jobs.size())) {
        m_running = false;
        emit finished();
    }
}

QString AllControllersRun::summary(const QString &title) const
{
    QStringList lines{title};
    for (const std::unique_ptr<ControllerJob> &job : m_jobs)
        lines.append(ControllerLabel(job->device()) + QStringLiteral(": ")
                     + OutcomeText(*job, m_engine.answerTimeout(), m_engine.computerOf(*job)));
    return lines.join(u'\n');
}

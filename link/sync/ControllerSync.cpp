/*
 * Runs one command over chosen controllers by making a job for each slot that holds a device and
 * handing the jobs to a controller engine. In parallel mode all jobs are submitted at once;
 * otherwise each job is submitted when the one before it finishes. Engine signals are filtered
 * down to this run's jobs and forwarded. jobDone counts each end and emits finished once every job
 * is done.
 */
#include "link/sync/ControllerSync.h"

#include "link/devices/DeviceTable.h"

ControllerSync::ControllerSync(ControllerEngine &engine, TDeviceTable &table, const QList<int> &deviceSlots,
                               SyncCommand command, bool parallel, QObject *parent)
    : QObject(parent), m_engine(engine), m_parallel(parallel)
{
    // A slot with no device gets no job, so jobs() can be shorter than deviceSlots.
    for (int slot : deviceSlots) {
        if (TDevice *device = table.Device(slot))
            m_jobs.push_back(std::make_unique<ControllerJob>(*device, command));
    }
    // The engine may serve other runs too, so each signal is passed on only for a job of this run.
    connect(&m_engine, &ControllerEngine::jobStarted, this, [this](const ControllerJob *job) {
        if (ours(job))
            emit jobStarted(job);
    });
    connect(&m_engine, &ControllerEngine::jobProgress, this, [this](const ControllerJob *job) {
        if (ours(job))
            emit jobProgress(job);
    });
    connect(&m_engine, &ControllerEngine::jobFinished, this, [this](const ControllerJob *job) {
        if (ours(job))
            jobDone(job);
    });
}

ControllerSync::ControllerSync(TDeviceTable &table, const QList<int> &deviceSlots, SyncCommand command,
                               const SyncOptions &options, QObject *parent)
    : ControllerSync(*new ControllerEngine(options), table, deviceSlots, command, options.parallel, parent)
{
    // Ownership is taken after the delegated constructor has bound m_engine to the new engine, so
    // that engine is deleted with this object.
    m_ownEngine.reset(&m_engine);
}

ControllerSync::~ControllerSync()
{
    // Jobs still with the engine would be worked on after they are gone; nobody hears
    // of their end any more.
    disconnect(&m_engine, nullptr, this, nullptr);
    // Only submitted jobs ever reached the engine, so only they are cancelled.
    cancel();
}

bool ControllerSync::ours(const ControllerJob *job) const
{
    for (const std::unique_ptr<ControllerJob> &j : m_jobs) {
        if (j.get() == job)
            return true;
    }
    return false;
}

void ControllerSync::start()
{
    if (m_jobs.empty()) {
        // The signal is queued so that a caller who connects to finished after start still hears
        // it.
        QMetaObject::invokeMethod(this, &ControllerSync::finished, Qt::QueuedConnection);
        return;
    }
    if (m_parallel) {
        while (m_submitted < m_jobs.size())
            submitNext();
    } else {
        submitNext();
    }
}

void ControllerSync::cancel()
{
    // Jobs at or past m_submitted were never given to the engine and need no cancel.
    for (size_t i = 0; i < m_submitted; ++i) {
        if (!m_jobs[i]->finished())
            m_engine.cancel(m_jobs[i].get());
    }
}

void ControllerSync::submitNext()
{
    m_engine.submit(m_jobs[m_submitted++].get());
}

void ControllerSync::jobDone(const ControllerJob *job)
{
    ++m_finishedJobs;
    emit jobFinished(job);
    if (isFinished()) {
        emit finished();
        return;
    }
    // In sequential mode each end submits the next job, so jobs run strictly in slot order.
    if (!m_parallel && m_submitted < m_jobs.size())
        submitNext();
}

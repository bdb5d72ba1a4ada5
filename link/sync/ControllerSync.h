#pragma once

#include "link/sync/ControllerEngine.h"

#include <QList>
#include <QObject>

#include <memory>
#include <vector>

class TDeviceTable;
struct ReplyAnswer;

struct SyncOptions : EngineOptions
{
    // Computers in parallel, one controller at a time on each; false: one at a time in all.
    bool parallel = true;
};

// One run of a command over a set of controllers on the controller engine: a job per
// controller, reported in the order of the slots given. User-interface thread.
class ControllerSync : public QObject
{
    Q_OBJECT

public:
    // deviceSlots: device-table slots, in the order to report; empty slots are left out.
    ControllerSync(ControllerEngine &engine, TDeviceTable &table, const QList<int> &deviceSlots,
                   SyncCommand command, bool parallel, QObject *parent = nullptr);
    // With an engine of its own.
    ControllerSync(TDeviceTable &table, const QList<int> &deviceSlots, SyncCommand command,
                   const SyncOptions &options = {}, QObject *parent = nullptr);
    ~ControllerSync() override;

    void start();
    // Stops the jobs not finished yet; they end as Stopped.
    void cancel();
    bool isFinished() const { return m_finishedJobs == int(m_jobs.size()); }

    // In the order of the slots given.
    const std::vector<std::unique_ptr<ControllerJob>> &jobs() const { return m_jobs; }
    int computers() const { return m_engine.computers(); }
    QString computerOf(const ControllerJob &job) const { return m_engine.computerOf(job); }
    int strayAnswers() const { return m_engine.strayAnswers(); }
    ControllerEngine &engine() { return m_engine; }

    void takeAnswer(const QHostAddress &from, const ReplyAnswer &answer) { m_engine.takeAnswer(from, answer); }

signals:
    void jobStarted(const ControllerJob *job);
    void jobProgress(const ControllerJob *job);
    void jobFinished(const ControllerJob *job);
    void finished();

private:
    bool ours(const ControllerJob *job) const;
    void submitNext();
    void jobDone(const ControllerJob *job);

    std::unique_ptr<ControllerEngine> m_ownEngine;
    ControllerEngine &m_engine;
    const bool m_parallel;
    std::vector<std::unique_ptr<ControllerJob>> m_jobs;
    size_t m_submitted = 0;
    int m_finishedJobs = 0;
};

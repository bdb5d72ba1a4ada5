#pragma once

#include "link/sync/ControllerJob.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>
#include <vector>

class ControllerEngine;
class TDeviceTable;

// One operator's command over several controllers on the controller engine: a job per
// controller, each with its own rows, computers in parallel. Reports when every job has
// ended, however it ended, and tells the operator per controller what came of it.
class AllControllersRun : public QObject
{
    Q_OBJECT

public:
    struct Order
    {
        int slot = 0; // device-table slot
        SyncCommand command = SyncCommand::Verify;
        QList<int> rows; // ReadRows and WriteRows only
    };

    AllControllersRun(ControllerEngine &engine, TDeviceTable &devices, QObject *parent = nullptr);
    // Jobs still running are stopped: the engine must not hold on to them.
    ~AllControllersRun() override;

    // Starts the orders of the slots that hold a device; finished follows, also for none.
    void start(const QList<Order> &orders);
    // "Prekini": jobs not finished end as stopped after the frames already sent.
    void cancel();
    bool running() const { return m_running; }

    const std::vector<std::unique_ptr<ControllerJob>> &jobs() const { return m_jobs; }
    // One line per controller, "ID - Naziv: what came of it", under title.
    QString summary(const QString &title) const;

signals:
    void jobFinished(const ControllerJob *job);
    void finished();

private:
    void jobDone(const ControllerJob *job);

    ControllerEngine &m_engine;
    TDeviceTable &m_devices;
    std::vector<std::unique_ptr<ControllerJob>> m_jobs;
    int m_finished = 0;
    bool m_running = false;
};

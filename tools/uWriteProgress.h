#pragma once
// TfrmWriteProgress: "Upis u kontrolere", the write of every controller's database image.

#include "link/sync/ControllerJob.h"
#include "widgets/FixedDialog.h"

#include <QLoggingCategory>
#include <QStringList>

#include <memory>

class CommandLink;
class DbConnection;
class QLabel;
class QProgressBar;
class QTimer;
class TDeviceTable;

// The diagnostic lines of the write to every controller.
Q_DECLARE_LOGGING_CATEGORY(lcWriteProgress)

// Writes the database image of every configured controller into it, one controller after
// the other, as jobs of the controller engine, and shows the progress. Only the
// controllers' answers move it on: each "WE" answer moves the bars, the last answer of a
// table starts the next controller. A run that gets no answer for StallChecks checks in a
// row ends with "Prekid komunikacije."; what it had not sent yet is discarded. The
// operator cannot close the window.
class TfrmWriteProgress : public FixedDialog
{
    Q_OBJECT

public:
    static constexpr int WriteIntervalMs = 100;
    static constexpr int CheckIntervalMs = 1000;
    static constexpr int StallChecks = 11;
    static inline const QString StallText = QStringLiteral("Prekid komunikacije.");

    TfrmWriteProgress(TDeviceTable &devices, DbConnection &database, QWidget *parent = nullptr);

    // TimerWrite's and TimerCheck's intervals (tests run them in milliseconds).
    void setIntervals(int writeMs, int checkMs);

    // One run over link; returns when the window has closed.
    void Execute(CommandLink &link);

    bool isActive() const { return Active; }

    // Starts the write of the whole table of the device in slot from its database image:
    // every slot, an empty one only by its last word.
    void WriteDBEEPROM(int slot);

    // The timers' handlers.
    void TimerWriteTimer();
    void TimerCheckTimer();

    int currentDevice() const { return CurrentDevice; }

protected:
    void opened() override;
    // Alt+F4 and Escape do nothing: only the run closes the window.
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void activate();
    // A device that gets written: one with a table and a controller number.
    bool writable(int slot) const;
    void jobProgress(const ControllerJob *job);
    void jobFinished(const ControllerJob *job);
    void recordRun();
    void setDevicePosition(int position);
    void finish();
    // Ends a run that cannot go on: nothing it had queued is sent any more.
    void abandon();
    // What the controller of the current job confirmed goes into the database, once.
    void recordConfirmed();

    TDeviceTable &m_devices;
    DbConnection &m_database;
    CommandLink *m_link = nullptr;
    std::unique_ptr<ControllerJob> m_job;
    bool m_recorded = false; // the job's confirmed words are in the database
    // What the run set out to write and what it wrote, for its record on the audit trail.
    QStringList m_planned;
    QStringList m_written;
    int m_slotsWritten = 0;

    QLabel *Label1;
    QLabel *lblDevice;
    QProgressBar *ProgressBar1;
    QLabel *lblAllDevices;
    QProgressBar *ProgressBar2;
    QTimer *TimerWrite;
    QTimer *TimerCheck;

    int CurrentDevice = 0;
    int nLastPos = 0;
    int StallCount = 0;
    bool Active = false;
    // The bars' positions as counted; a bar ignores a value outside its range.
    int m_devicePosition = 0;
    int m_overallPosition = 0;
};

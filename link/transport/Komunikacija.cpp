/*
 * Builds the command frames and implements the shared command queue. Frames and their hosts sit in
 * two parallel queues under one mutex, and one condition variable wakes waiters on every change
 * that might let them go on. The sender waits in WaitForBatch, returns unsent batches with PutBack
 * and pauses in WaitForRetry. A stop command raises a generation counter, so a batch taken before
 * the stop is not put back.
 */
#include "link/transport/Komunikacija.h"

QString FrameRE(int port, int controller, int address)
{
    // %.7d with 0 prints seven zero digits; for example, FrameRE(2, 5, 100) gives "BrMk 1 0000000
    // Do71 2 5 RE 100 BMEnd".
    return QString::asprintf("BrMk 1 %.7d Do71 %d %d RE %d BMEnd", 0, port, controller, address);
}

QString FrameWE(int port, int controller, int address, quint16 value)
{
    // The value is widened to int so that %d prints it unsigned, in the range 0 to 65535.
    return QString::asprintf("BrMk 1 %.7d Do71 %d %d WE %d %d BMEnd", 0, port, controller, address,
                             int(value));
}

QString FrameST(int port, int controller)
{
    return QString::asprintf("BrMk 1 %.7d Do71 %d %d ST BMEnd", 0, port, controller);
}

void TLink71komunikacija::Enqueue(const QString &host, const QString &frame)
{
    {
        std::lock_guard guard(Lock);
        // Both pushes happen under one lock, so Queue and Hosts always have equal length and
        // matching order.
        Queue.Push(frame);
        Hosts.Push(host);
    }
    // The lock is released before notifying, so the woken sender does not block on the mutex right
    // away.
    Wakeup.notify_all();
}

int TLink71komunikacija::Count() const
{
    std::lock_guard guard(Lock);
    return Queue.Count();
}

void TLink71komunikacija::StopCommand()
{
    {
        std::lock_guard guard(Lock);
        Stop = true;
        // The generation changes on every stop, even when Stop was already set, so each stop
        // discards every batch taken before it.
        ++StopGeneration;
        Queue.Clear();
        Hosts.Clear();
    }
    Wakeup.notify_all();
}

void TLink71komunikacija::ClearStop()
{
    {
        std::lock_guard guard(Lock);
        Stop = false;
    }
    Wakeup.notify_all();
}

bool TLink71komunikacija::IsStopped() const
{
    std::lock_guard guard(Lock);
    return Stop;
}

void TLink71komunikacija::Hold()
{
    std::lock_guard guard(Lock);
    ++HoldCount;
}

void TLink71komunikacija::Release()
{
    {
        std::lock_guard guard(Lock);
        --HoldCount;
    }
    Wakeup.notify_all();
}

void TLink71komunikacija::Wake()
{
    Wakeup.notify_all();
}

void TLink71komunikacija::Shutdown()
{
    {
        std::lock_guard guard(Lock);
        ShutDown = true;
    }
    Wakeup.notify_all();
}

bool TLink71komunikacija::IsShutDown() const
{
    std::lock_guard guard(Lock);
    return ShutDown;
}

bool TLink71komunikacija::readyLocked() const
{
    // Caller must hold Lock. The sender can proceed only when frames are waiting, no stop is
    // active and no hold is outstanding.
    return Queue.Count() > 0 && !Stop && HoldCount == 0;
}

std::optional<CommandBatch> TLink71komunikacija::WaitForBatch(std::chrono::milliseconds idle)
{
    std::unique_lock guard(Lock);
    // wait_for gives false on timeout. ShutDown is checked again because the predicate may have
    // turned true through ShutDown rather than through work.
    if (!Wakeup.wait_for(guard, idle, [this] { return ShutDown || readyLocked(); }) || ShutDown)
        return std::nullopt;

    CommandBatch batch;
    batch.host = Hosts.Peek();
    batch.stopGeneration = StopGeneration;
    // The batch stops at 60 frames, at an empty queue or at the first frame for another host. For
    // example, hosts A, A, B, A give a batch of two A frames and leave B at the head.
    while (batch.frames.size() < MaxBatchFrames && Queue.Count() > 0 && Hosts.Peek() == batch.host) {
        Hosts.Pop();
        batch.frames.append(Queue.Pop());
    }
    return batch;
}

void TLink71komunikacija::PutBack(const CommandBatch &batch)
{
    std::lock_guard guard(Lock);
    // A stop after the batch was taken has cleared the queue, so the old frames are dropped
    // instead of coming back.
    if (batch.stopGeneration != StopGeneration)
        return;
    TStringqueue frames;
    TStringqueue hosts;
    for (const QString &frame : batch.frames) {
        frames.Push(frame);
        hosts.Push(batch.host);
    }
    // The queue is rebuilt with the batch in front. Frames queued while the batch was out stay
    // behind it in their order, together with their hosts.
    while (Queue.Count() > 0) {
        frames.Push(Queue.Pop());
        hosts.Push(Hosts.Pop());
    }
    Queue = std::move(frames);
    Hosts = std::move(hosts);
}

void TLink71komunikacija::WaitForRetry(std::chrono::milliseconds pause)
{
    std::unique_lock guard(Lock);
    const std::uint64_t generation = StopGeneration;
    // Only shutdown or a new stop generation ends the pause early. Enqueue and Wake notify the
    // same variable, but the predicate stays false, so the pause goes on.
    Wakeup.wait_for(guard, pause, [&] { return ShutDown || StopGeneration != generation; });
}

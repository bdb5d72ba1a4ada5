#pragma once

// SIGTERM and Ctrl+C (on Windows also the console's close and log-off) ask a long run to
// stop at its next pause instead of ending the process in the middle of a write.
class StopSignal
{
public:
    StopSignal();
    ~StopSignal();
    StopSignal(const StopSignal &) = delete;
    StopSignal &operator=(const StopSignal &) = delete;

    bool requested() const;
    // Runs the event loop for ms milliseconds, or until a stop is asked for.
    void wait(int ms) const;
};

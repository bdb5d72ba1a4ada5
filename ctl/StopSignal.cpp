/*
 * Handlers for SIGTERM and SIGINT, or a console handler on Windows, just set one atomic flag.
 * requested() reads that flag, and wait() checks it every 100 ms while an event loop runs. The
 * constructor clears the flag, so each StopSignal starts without a stop; the destructor puts
 * default handling back.
 */
#include "ctl/StopSignal.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <signal.h>
#endif

namespace {

std::atomic<bool> stopAsked{false};
constexpr int PollMs = 100;

#ifdef Q_OS_WIN
BOOL WINAPI onConsoleEvent(DWORD)
{
    stopAsked = true;
    return TRUE;
}
#else
void onSignal(int)
{
    stopAsked = true;
}
#endif

} // namespace

StopSignal::StopSignal()
{
    stopAsked = false;
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
#endif
}

StopSignal::~StopSignal()
{
#ifdef Q_OS_WIN
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
#else
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
#endif
}

bool StopSignal::requested() const
{
    return stopAsked;
}

void StopSignal::wait(int ms) const
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&loop] {
        if (stopAsked)
            loop.quit();
    });
    poll.start(PollMs);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // This check catches a stop asked before the loop starts; otherwise the first poll would
    // notice it up to 100 ms later.
    if (!stopAsked)
        loop.exec();
}

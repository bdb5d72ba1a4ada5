#pragma once

#include "link/sync/ControllerJob.h"

#include <QString>

class TDevice;

// "ID - Naziv", as the controller selector names a controller.
QString ControllerLabel(const TDevice &device);

// How one controller's job ended, in the operator's words, for the windows' summaries.
// timeoutMs is the engine's time-out; computer the communication server's computer.
QString OutcomeText(const ControllerJob &job, int timeoutMs, const QString &computer);

// The time-out as the operator reads it: "15 s", "0,5 s".
QString SecondsText(int ms);

#pragma once

#include "link/ReplyListener.h"

#include <QStringList>

class TDeviceTable;

// The computers named in the device table, each once, in slot order.
QStringList ServerComputers(const TDeviceTable &table);

// From now on the listener takes answers only from the communication servers of the table.
void AllowAnswersFromServersOf(ReplyListener &listener, const TDeviceTable &table,
                               ReplyListener::PeerLookup lookup);

/*
 * Turns the computer names in the device table into the peers a reply listener accepts answers
 * from, with name lookup done as the caller's mode says.
 */
#include "link/AnswerPeers.h"

#include "link/devices/DeviceTable.h"

QStringList ServerComputers(const TDeviceTable &table)
{
    QStringList names;
    for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
        const TDevice *device = table.Device(slot);
        // Empty slots are skipped; an empty CompName is listed like any other name.
        if (device && !names.contains(device->CompName))
            names.append(device->CompName);
    }
    return names;
}

void AllowAnswersFromServersOf(ReplyListener &listener, const TDeviceTable &table, ReplyListener::PeerLookup lookup)
{
    listener.allowComputers(ServerComputers(table), lookup);
}

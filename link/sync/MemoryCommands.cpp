/*
 * Builds the frames for reading and writing a controller's table words and for asking its status,
 * and queues them on the command link. Most commands first call prepare, which finds the device in
 * the slot, connects to its computer and turns the device ID into the controller number. Frames
 * are enqueued only when that succeeds, and each one is counted in the returned result. Writes
 * send only the words of slots flagged in WriteFlags.
 */
#include "link/sync/MemoryCommands.h"

#include "link/transport/CommandLink.h"
#include "link/devices/DeviceTable.h"
#include "link/devices/TableRules.h"

namespace {

// A prepared command: the target device, its controller number, and the result so far.
struct Prepared
{
    TDevice *device = nullptr;
    int controller = 0;
    MemoryCommandResult result;

    // Frames may be queued only when the connection was made and the ID gave a number.
    bool ok() const { return result.connected && result.error.isEmpty(); }
};

// Connects to the device's computer, then reads the controller number from its ID.
Prepared prepare(CommandLink &link, TDeviceTable &table, int slot)
{
    Prepared p;
    p.device = table.Device(slot);
    if (!p.device) {
        // slot + 1 shows the operator a one-based number.
        p.result.error = QStringLiteral("U tabeli uređaja nema kontrolera pod rednim brojem %1.").arg(slot + 1);
        return p;
    }
    p.result.connected = link.Connect(p.device->CompName);
    // A failed connection leaves error empty; connected being false is what tells the caller.
    if (!p.result.connected)
        return p;
    const std::optional<int> number = ControllerNumber(p.device->ID);
    // When the ID gives no number, 0 is kept, but the error set below keeps ok() false, so no
    // frame ever uses it.
    p.controller = number.value_or(0);
    if (!number)
        p.result.error = QStringLiteral("ID kontrolera \"%1\" nije ceo broj.").arg(p.device->ID);
    return p;
}

void enqueue(CommandLink &link, MemoryCommandResult &result, const QString &frame)
{
    link.Enqueue(frame);
    ++result.framesQueued;
}

bool marked(const TDevice &device, int imageIndex)
{
    // There is one flag per slot: with four words per slot, image index 9 reads flag 2.
    return device.WriteFlags[size_t(imageIndex / TDevice::WordsPerSlot)] == 1;
}

// Works on its own copy of p and returns that copy's result, with the frames counted.
MemoryCommandResult readRange(CommandLink &link, Prepared p, quint8 port, int begin, int end)
{
    for (int i = begin; i < end; ++i)
        enqueue(link, p.result, FrameRE(port, p.controller, p.device->ControllerAddress(i)));
    return p.result;
}

// The member pointer picks which image the words come from, so both whole-table write commands
// share this one loop.
MemoryCommandResult writeMarked(CommandLink &link, TDeviceTable &table, quint8 port, int slot,
                                TImage TDevice::*image)
{
    Prepared p = prepare(link, table, slot);
    if (!p.ok())
        return p.result;
    const TDevice &d = *p.device;
    for (int i = d.TableBegin(); i < d.TableEnd(); ++i) {
        if (marked(d, i))
            enqueue(link, p.result, FrameWE(port, p.controller, d.ControllerAddress(i), (d.*image)[size_t(i)]));
    }
    return p.result;
}

} // namespace

MemoryCommandResult ReadEEPROM(CommandLink &link, TDeviceTable &table, quint8 port, int slot)
{
    Prepared p = prepare(link, table, slot);
    if (!p.ok())
        return p.result;
    // Released, and the sender woken once, on the way out.
    const SenderHold hold = link.HoldSender();
    // The hold lives until readRange returns, so every frame of the table is queued before the
    // sender is woken.
    return readRange(link, p, port, p.device->TableBegin(), p.device->TableEnd());
}

MemoryCommandResult ReadEEPROM_jedan(CommandLink &link, TDeviceTable &table, quint8 port, int slot, quint8 row)
{
    Prepared p = prepare(link, table, slot);
    // A row the table lacks gives a connected result with no frames and no error.
    if (!p.ok() || !p.device->HasRow(row))
        return p.result;
    const int first = p.device->RowIndex(row);
    // Exactly one slot's words are read, starting at the row's first image index.
    return readRange(link, p, port, first, first + TDevice::WordsPerSlot);
}

MemoryCommandResult WriteDBEEPROM(CommandLink &link, TDeviceTable &table, quint8 port, int slot)
{
    return writeMarked(link, table, port, slot, &TDevice::DBImage);
}

MemoryCommandResult WriteEEPROM(CommandLink &link, TDeviceTable &table, quint8 port, int slot)
{
    return writeMarked(link, table, port, slot, &TDevice::CtrlImage);
}

MemoryCommandResult WriteEEPROM_jedan(CommandLink &link, TDeviceTable &table, quint8 port, int slot, quint8 row)
{
    Prepared p = prepare(link, table, slot);
    if (!p.ok() || !p.device->HasRow(row))
        return p.result;
    const TDevice &d = *p.device;
    const int first = d.RowIndex(row);
    for (int i = first; i < first + TDevice::WordsPerSlot; ++i) {
        if (!marked(d, i))
            continue;
        const quint16 word = d.CtrlImage[size_t(i)];
        enqueue(link, p.result, FrameWE(port, p.controller, d.ControllerAddress(i), word));
        // Each word is logged as four hex digits and then in decimal: word 500 gives "01F4 500".
        emit link.logLine(QString::asprintf("%.4X %d", unsigned(word), int(word)));
    }
    return p.result;
}

MemoryCommandResult ReadStatus(CommandLink &link, TDeviceTable &table, quint8 port, quint8 controller)
{
    MemoryCommandResult result;
    // controller is one-based, so controller 1 is slot 0. The device only supplies the computer;
    // the frame carries controller itself, not a number read from an ID.
    const TDevice *device = table.Device(int(controller) - 1);
    if (!device) {
        result.error = QStringLiteral("U tabeli uređaja nema kontrolera pod rednim brojem %1.").arg(controller);
        return result;
    }
    result.connected = link.Connect(device->CompName);
    // Without a connection nothing is queued and framesQueued stays 0.
    if (result.connected)
        enqueue(link, result, FrameST(port, controller));
    return result;
}

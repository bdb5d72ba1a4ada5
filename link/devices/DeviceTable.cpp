/*
 * Keeps the configured controllers in a fixed array of slots and moves them to and from the
 * settings registry. A load empties the table, reads the declared total under the info key, then
 * turns each numbered device key into a TDevice in the slot one below its number; it stops at the
 * first unreadable value. A save deletes every device key first, then writes the occupied slots
 * with consecutive numbers and the new total, so a later load puts them in slots 0 onward. The two
 * media-ID setters choose the database or the controller image through a member pointer and share
 * one checked store.
 */
#include "link/devices/DeviceTable.h"

#include "base/Settings.h"
#include "base/SettingsStore.h"


namespace {

QString missingValue(const QString &key, const QString &value)
{
    return QStringLiteral("Greška pri čitanju registra: ključ \"%1\" nema ispravnu vrednost \"%2\".")
        .arg(key, value);
}

// A text value of the current key: a missing one reads as empty, one of another type fails.
std::optional<QString> readText(const SettingsStore &registry, const QString &name)
{
    // Missing and empty are not told apart: a device whose value is absent loads with an empty
    // text.
    if (!registry.valueExists(name))
        return QString();
    return registry.readString(name);
}

bool setSlot(TDeviceTable &table, int slot, int row, const QString &mediaId, TImage TDevice::*image)
{
    // Device rejects empty and out-of-range slots and HasRow rejects a row past the table;
    // RowIndex gives the row's first word, and StoreMediaID refuses a text that is not a media ID.
    TDevice *device = table.Device(slot);
    if (!device || !device->HasRow(row))
        return false;
    return StoreMediaID(device->*image, device->RowIndex(row), mediaId);
}

} // namespace

TDevice *TDeviceTable::Device(int slot) const
{
    if (slot < 0 || slot >= Slots)
        return nullptr;
    return m_slots[size_t(slot)].get();
}

void TDeviceTable::Put(int slot, std::unique_ptr<TDevice> device)
{
    // For a slot outside the table the device passed in is destroyed with the parameter; a filled
    // slot's previous device is destroyed when replaced.
    if (slot >= 0 && slot < Slots)
        m_slots[size_t(slot)] = std::move(device);
}

void TDeviceTable::Clear()
{
    for (std::unique_ptr<TDevice> &device : m_slots)
        device.reset();
    Count = 0;
}

int TDeviceTable::CountDevices() const
{
    // Counts occupied slots, which can be fewer than Count when device keys were missing.
    int n = 0;
    for (const std::unique_ptr<TDevice> &device : m_slots)
        n += device ? 1 : 0;
    return n;
}

RegistryLoadResult LoadDevicesFromRegistry(TDeviceTable &table, SettingsStore &registry)
{
    RegistryLoadResult result;
    // Cleared first, so any early return leaves an empty or partly filled table, never the
    // previous one.
    table.Clear();
    // A missing info key is not an error: both the result and the table stay empty.
    if (!registry.openKey(Settings::Devices::InfoKey, false))
        return result;
    const std::optional<int> total = registry.readInteger(Settings::Devices::TotalNumber);
    registry.closeKey();
    if (!total) {
        result.error = missingValue(Settings::Devices::InfoKey, Settings::Devices::TotalNumber);
        return result;
    }
    // A negative total gives 0 and a total above Slots gives Slots: with 300, Count is 255 and the
    // warning names 300 and 255.
    table.Count = qBound(0, *total, TDeviceTable::Slots);
    if (*total > TDeviceTable::Slots) {
        result.warning = QStringLiteral("U registru je %1 kontrolera, a tabela uređaja prima najviše %2; "
                                        "učitano je prvih %2.")
                             .arg(*total)
                             .arg(TDeviceTable::Slots);
    }
    for (int n = 1; n <= table.Count; ++n) {
        const QString key = Settings::Devices::DeviceKey(n);
        if (!registry.openKey(key, false))
            continue;
        const std::optional<QString> id = readText(registry, Settings::Devices::ID);
        const std::optional<QString> name = readText(registry, Settings::Devices::Name);
        const std::optional<QString> devType = readText(registry, Settings::Devices::DevType);
        const std::optional<QString> connType = readText(registry, Settings::Devices::ConnType);
        const std::optional<QString> compName = readText(registry, Settings::Devices::CompName);
        const std::optional<int> port = registry.readInteger(Settings::Devices::PortNum);
        // Every value is read before the key is closed and before any is checked, so the early
        // returns below never leave a key open.
        registry.closeKey();
        const std::pair<const std::optional<QString> *, const QString *> texts[] = {
            {&id, &Settings::Devices::ID}, {&name, &Settings::Devices::Name}, {&devType, &Settings::Devices::DevType},
            {&connType, &Settings::Devices::ConnType}, {&compName, &Settings::Devices::CompName}};
        // The first unreadable text, in this order, is named in the error; devices from earlier
        // keys stay in the table.
        for (const auto &[value, valueName] : texts) {
            if (!*value) {
                result.error = missingValue(key, *valueName);
                return result;
            }
        }
        if (!port) {
            result.error = missingValue(key, Settings::Devices::PortNum);
            return result;
        }
        // TDevice keeps only the port's low 8 bits.
        table.Put(n - 1, std::make_unique<TDevice>(*id, *name, *devType, *connType, *compName, *port));
    }
    return result;
}

void SaveDevicesToRegistry(const TDeviceTable &table, SettingsStore &registry)
{
    // Every Device<n> goes, also keys beyond the last count that an older list left.
    registry.openKey(QString(), false);
    const QStringList keys = registry.subKeys();
    registry.closeKey();
    for (const QString &key : keys) {
        if (Settings::Devices::IsDeviceKey(key))
            registry.deleteKey(key);
    }

    int written = 0;
    for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
        const TDevice *device = table.Device(slot);
        if (!device)
            continue;
        // written counts only occupied slots, so slots 0 and 2 become Device1 and Device2, with no
        // gap.
        registry.openKey(Settings::Devices::DeviceKey(++written), true);
        registry.writeString(Settings::Devices::ID, device->ID);
        registry.writeString(Settings::Devices::Name, device->Name);
        registry.writeString(Settings::Devices::DevType, device->DevType);
        registry.writeString(Settings::Devices::ConnType, device->ConnType);
        registry.writeString(Settings::Devices::CompName, device->CompName);
        registry.writeInteger(Settings::Devices::PortNum, device->PortNum);
        registry.closeKey();
    }
    registry.openKey(Settings::Devices::InfoKey, true);
    // The total is the number of keys actually written, which is what the next load reads back.
    registry.writeInteger(Settings::Devices::TotalNumber, written);
    registry.closeKey();
}

bool SetDBSlot(TDeviceTable &table, int slot, int row, const QString &mediaId)
{
    return setSlot(table, slot, row, mediaId, &TDevice::DBImage);
}

bool SetCtrlSlot(TDeviceTable &table, int slot, int row, const QString &mediaId)
{
    return setSlot(table, slot, row, mediaId, &TDevice::CtrlImage);
}

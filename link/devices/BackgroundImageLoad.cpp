/*
 * Loads images on a worker thread while a nested event loop runs here. The worker ends that loop
 * with a queued quit. Only after join are DBImage and SlotStatus copied back, and only into slots
 * filled in both tables.
 */
#include "link/devices/BackgroundImageLoad.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "link/devices/DeviceTable.h"

#include <QEventLoop>

#include <thread>

DBImagesLoad LoadAllDBImagesInBackground(TDeviceTable &table, const DbConnection &connection)
{
    if (!connection.isOpen()) {
        DBImagesLoad closed;
        closed.error = DBImagesReadErrorText;
        return closed;
    }
    TDeviceTable copies;
    // The copies carry only ID, Name, type, connection type, computer and port; images and slot
    // status come from the load.
    for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
        if (const TDevice *d = table.Device(slot))
            copies.Put(slot, std::make_unique<TDevice>(d->ID, d->Name, d->DevType, d->ConnType, d->CompName, d->PortNum));
    }

    DBImagesLoad result;
    QEventLoop loop;
    const QString connectionString = connection.connectionString();
    // Everything is captured by reference; it all lives until the join below.
    std::thread worker([&] {
        {
            DbConnection own;
            own.setConnectionString(connectionString);
            try {
                own.open();
                result = LoadAllDBImages(copies, own);
            } catch (const DbError &) {
                result.error = DBImagesReadErrorText;
            }
        }
        // Queued, so quit runs in this thread's loop; if posted before exec starts, it waits in
        // the queue and still ends the loop.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();

    if (result.error.isEmpty()) {
        for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
            TDevice *d = table.Device(slot);
            const TDevice *loaded = copies.Device(slot);
            if (d && loaded) {
                d->DBImage = loaded->DBImage;
                d->SlotStatus = loaded->SlotStatus;
            }
        }
    }
    return result;
}

/*
 * Builds a status row for each controller that has a table, saying whether it holds what the
 * database says, and turns a row into its Serbian status text. ControllerStates rebuilds every
 * device's database image from all controllers' data and loads what each controller last
 * confirmed. It then compares the two through waitingSlots after alignment. A controller named as
 * unreachable is reported as such without any comparison.
 */
#include "link/sync/ControllerStates.h"

#include "db/ConfirmedImages.h"
#include "link/devices/DBImage.h"
#include "link/devices/DeviceTable.h"
#include "link/devices/ImageAlignment.h"
#include "link/devices/TDevice.h"

#include <memory>
#include <vector>

namespace {

// Counts the slots that would still need writing. A copy of the device gets the confirmed words as
// its controller image, and each word never confirmed becomes EmptyWord and marks its slot. The
// rows DifferingRows reports after alignment are added, and the set counts a slot only once when
// both cases apply.
int waitingSlots(const TDevice &device, const ConfirmedImage &confirmed)
{
    TDevice lined = device;
    QSet<int> unknownRows;
    for (int i = device.TableBegin(); i < device.TableEnd(); ++i) {
        const auto word = confirmed.words.constFind(i);
        if (word == confirmed.words.cend()) {
            // The slot is counted from the table's start: with four words per slot, word
            // TableBegin() + 9 falls in slot 2.
            unknownRows.insert((i - device.TableBegin()) / TDevice::WordsPerSlot);
            lined.CtrlImage[size_t(i)] = TDevice::EmptyWord;
        } else {
            lined.CtrlImage[size_t(i)] = *word;
        }
    }
    // The comparison is made only after aligning the rebuilt copy.
    AlignDBImage(lined);
    QSet<int> rows(unknownRows);
    for (int row : DifferingRows(lined))
        rows.insert(row);
    return int(rows.size());
}

// Serbian counts: 1, 21, 31 … slot; 2–4, 22–24 … slota; the rest, and 11–14, slotova.
QString slotsWaitingText(int n)
{
    // For example, 112 has tens 12 and ones 2, so it takes slotova, while 22 has tens 22 and takes
    // slota.
    const int tens = n % 100;
    const int ones = n % 10;
    if (ones == 1 && tens != 11)
        return QStringLiteral("%1 slot čeka upis").arg(n);
    if (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14))
        return QStringLiteral("%1 slota čekaju upis").arg(n);
    return QStringLiteral("%1 slotova čeka upis").arg(n);
}

} // namespace

QList<ControllerStateRow> ControllerStates(TDeviceTable &table, DbConnection &connection,
                                           const QSet<QString> &unreachable)
{
    // ids, deviceSlots and fills grow in step, so index k of each names the same controller. Both
    // the controller index of the read callback and the row loop below rely on this.
    QStringList ids;
    std::vector<std::unique_ptr<DBImageFill>> fills;
    QList<int> deviceSlots;
    for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
        TDevice *d = table.Device(slot);
        // A device with no capacity has no table and gets no row.
        if (!d || d->Capacity == 0)
            continue;
        ids.append(d->ID);
        deviceSlots.append(slot);
        fills.push_back(std::make_unique<DBImageFill>(*d));
    }
    // Each database entry is added to the fill at its controller index in ids. Results are taken
    // only after all data has been read.
    ReadAllControllersData(connection, ids, [&](int controller, const QString &mediaId, int status) {
        fills[size_t(controller)]->add(mediaId, status);
    });
    const QHash<QString, ConfirmedImage> confirmed = LoadConfirmedImages(connection, ids);

    QList<ControllerStateRow> rows;
    for (qsizetype k = 0; k < deviceSlots.size(); ++k) {
        const TDevice &d = *table.Device(deviceSlots[k]);
        const DBImageLoad load = fills[size_t(k)]->result();
        ControllerStateRow row;
        row.slot = deviceSlots[k];
        row.id = d.ID;
        row.name = d.Name;
        // This counts everything left out of the rebuilt image: both unfitted counts plus the
        // skipped entries.
        row.notFitting = load.notFittedFirst + load.notFittedSecond + int(load.skipped.size());
        const auto image = confirmed.constFind(d.ID);
        if (image != confirmed.cend())
            row.confirmedAt = image->confirmedAt;
        // Unreachable takes precedence over any confirmed image. A confirmed image with no words
        // counts as never confirmed.
        if (unreachable.contains(d.ID)) {
            row.state = ControllerState::Unreachable;
        } else if (image == confirmed.cend() || image->words.isEmpty()) {
            row.state = ControllerState::NeverConfirmed;
        } else {
            row.slotsWaiting = waitingSlots(d, *image);
            row.state = row.slotsWaiting == 0 ? ControllerState::InAgreement : ControllerState::SlotsWaiting;
        }
        rows.append(row);
    }
    return rows;
}

QString ControllerStateText(const ControllerStateRow &row)
{
    switch (row.state) {
    case ControllerState::InAgreement:
        return QStringLiteral("u skladu sa bazom");
    case ControllerState::SlotsWaiting:
        return slotsWaitingText(row.slotsWaiting);
    case ControllerState::NeverConfirmed:
        return QStringLiteral("nikad potvrđeno");
    case ControllerState::Unreachable:
        return QStringLiteral("nedostupan");
    }
    // This is reached only for a value outside the enum, and gives an empty string.
    return {};
}

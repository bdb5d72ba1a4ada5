/*
 * Rearranges a device's database image so that it differs from the controller image in as few rows
 * as possible, then reports where the two images still differ. alignRows works on one table's row
 * range and only moves IDs within it, so every ID stays in the table its status chose.
 * DifferingRows compares the images word by word; once the image is aligned, it returns only the
 * rows a write has to change. SpotCheckIndexes picks a few words spread across the table and
 * across a slot's words.
 */
#include "link/devices/ImageAlignment.h"

#include "link/devices/TableRules.h"

#include <QHash>

#include <algorithm>

namespace {

constexpr int SpotCheckWords = 8;

void alignRows(TDevice &device, int firstRow, int endRow)
{
    // wantedCount is a multiset: an ID listed twice by the database may keep two controller rows.
    QHash<QString, int> wantedCount;
    for (int row = firstRow; row < endRow; ++row) {
        const QString id = DatabaseSlotText(device, row);
        if (id != EmptySlotText)
            ++wantedCount[id];
    }
    QList<QString> placed(endRow - firstRow);
    QHash<QString, int> kept;
    for (int row = firstRow; row < endRow; ++row) {
        const QString held = ControllerSlotText(device, row);
        // A held ID keeps its row only as many times as the database wants it; any extra copies
        // count as stale.
        if (held != EmptySlotText && kept.value(held) < wantedCount.value(held)) {
            placed[row - firstRow] = held;
            ++kept[held];
        }
    }
    // What is not held goes, first, to its own row when that row is free; then to a row
    // holding what the database no longer wants (one write both adds and erases); then to
    // the first empty row.
    QList<int> pending; // rows of the database image
    for (int row = firstRow; row < endRow; ++row) {
        const QString id = DatabaseSlotText(device, row);
        if (id == EmptySlotText)
            continue;
        // kept is used up here, so with duplicates only the copies the controller does not hold
        // become pending.
        if (kept.value(id) > 0)
            --kept[id];
        else
            pending.append(row);
    }
    QList<int> later;
    for (int row : pending) {
        if (placed[row - firstRow].isEmpty())
            placed[row - firstRow] = DatabaseSlotText(device, row);
        else
            later.append(row);
    }
    QList<int> freeRows;
    // Rows holding something no longer placed come before empty rows, so each new ID first
    // replaces an unwanted one.
    for (bool stale : {true, false}) {
        for (int row = firstRow; row < endRow; ++row) {
            if (placed[row - firstRow].isEmpty() && (ControllerSlotText(device, row) != EmptySlotText) == stale)
                freeRows.append(row);
        }
    }
    qsizetype next = 0;
    for (int row : later) {
        if (next == freeRows.size())
            break;
        placed[freeRows[next++] - firstRow] = DatabaseSlotText(device, row);
    }
    // Example: database rows A, B and controller rows B, C; B keeps row 0, A is pending but row 0
    // is taken, row 1 holds stale C, so A goes there; the image becomes B, A and only row 1
    // differs.
    for (int row = firstRow; row < endRow; ++row) {
        const QString &id = placed[row - firstRow];
        const int first = device.RowIndex(row);
        if (id.isEmpty()) {
            for (int w = 0; w < TDevice::WordsPerSlot; ++w)
                device.DBImage[size_t(first + w)] = TDevice::EmptyWord;
        } else {
            StoreMediaID(device.DBImage, first, id);
        }
    }
}

} // namespace

void AlignDBImage(TDevice &device)
{
    const int firstTable = device.FirstTableSlots();
    alignRows(device, 0, firstTable);
    // A device without a second table has FirstTableSlots equal to Capacity and is aligned in one
    // pass.
    if (firstTable < device.Capacity)
        alignRows(device, firstTable, device.Capacity);
}

QList<int> DifferingRows(const TDevice &device)
{
    QList<int> rows;
    for (int row = 0; row < device.Capacity; ++row) {
        const int first = device.RowIndex(row);
        for (int w = 0; w < TDevice::WordsPerSlot; ++w) {
            // One differing word marks the row; its remaining words are not checked.
            if (device.CtrlImage[size_t(first + w)] != device.DBImage[size_t(first + w)]) {
                rows.append(row);
                break;
            }
        }
    }
    return rows;
}

QList<int> SpotCheckIndexes(const TDevice &device)
{
    QList<int> indexes;
    if (device.Capacity == 0)
        return indexes;
    // Example: a capacity of 252 gives a step of 31, rows 0, 31, ..., 217 and word offsets 0, 1,
    // 2, 3, 0, ...; below 8 slots the step is 1 and each row gets one word.
    const int step = std::max(1, device.Capacity / SpotCheckWords);
    for (int k = 0; k < SpotCheckWords && k * step < device.Capacity; ++k)
        indexes.append(device.RowIndex(k * step) + k % TDevice::WordsPerSlot);
    return indexes;
}

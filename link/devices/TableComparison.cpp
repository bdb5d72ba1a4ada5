/*
 * Compares a device's controller image with its database image row by row, counting each row by
 * how its two slot texts compare and keeping every row that does not match. CompareTables walks
 * rows 0 to Capacity − 1. CompareTableRows walks the rows given, in their order, drops those for
 * which HasRow is false and keeps duplicates.
 */
#include "link/devices/TableComparison.h"

namespace {

// A matching row only raises match and is not kept. Any other kind raises its own counter and is
// appended with its shown number, its table and both texts, so differences holds exactly the rows
// not counted in match.
void compareRow(const TDevice &device, int row, TableComparison &result)
{
    const QString inController = ControllerSlotText(device, row);
    const QString inDatabase = DatabaseSlotText(device, row);
    SlotDifference d;
    d.kind = CompareSlotTexts(inController, inDatabase);
    switch (d.kind) {
    case SlotMatch::Same:
        ++result.match;
        return;
    case SlotMatch::MissingFromController:
        ++result.missingFromController;
        break;
    case SlotMatch::ExtraInController:
        ++result.extraInController;
        break;
    case SlotMatch::Differ:
        ++result.differ;
        break;
    }
    d.row = row;
    d.number = TableRowNumber(device, row);
    d.table = TableOfRow(device, row);
    d.controllerMediaId = inController;
    d.databaseMediaId = inDatabase;
    result.differences.append(d);
}

} // namespace

TableComparison CompareTables(const TDevice &device)
{
    TableComparison result;
    for (int row = 0; row < device.Capacity; ++row)
        compareRow(device, row, result);
    return result;
}

TableComparison CompareTableRows(const TDevice &device, const QList<int> &rows)
{
    TableComparison result;
    for (int row : rows) {
        if (device.HasRow(row))
            compareRow(device, row, result);
    }
    return result;
}

#pragma once

#include "link/devices/TableRules.h"

#include <QList>
#include <QString>

// One table row whose two images do not hold the same media ID.
struct SlotDifference
{
    using Kind = SlotMatch;

    Kind kind = Kind::Differ;
    int row = 0;    // table row, 0 = the table's first slot
    int number = 0; // the row's number as the table reader shows it ("R.br.")
    int table = 1;  // 2 for the second table of a "TK71D", whose rows are numbered anew
    QString controllerMediaId;
    QString databaseMediaId;
};

// Slot-by-slot comparison of a controller's image with its database image. Slots are
// compared as the table reader compares them: their 16 hexadecimal digits, exactly; an
// empty slot is "FFFFFFFFFFFFFFFF".
struct TableComparison
{
    int match = 0;
    int differ = 0;
    int missingFromController = 0;
    int extraInController = 0;
    // Every row that does not match, in row order.
    QList<SlotDifference> differences;

    int compared() const { return match + differ + missingFromController + extraInController; }
    bool clean() const { return differences.isEmpty(); }
};

// Compares every row of the device's table.
TableComparison CompareTables(const TDevice &device);
// Compares the given rows only, in the order given; rows outside the table are skipped.
TableComparison CompareTableRows(const TDevice &device, const QList<int> &rows);

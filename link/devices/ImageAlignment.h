#pragma once

#include "link/devices/TDevice.h"

#include <QList>

// Lines the database image up with the controller image, as the table reader's sorting
// lines up its columns: within each table, a media ID the controller already holds keeps
// that slot, and the others fill, in their order, the slots that hold nothing the database
// wants; the rest of the table is empty. What the controller must be sent then is only the
// slots where the two images differ, however the database list shifted.
void AlignDBImage(TDevice &device);

// The rows (from the table's first slot) where the two images differ, in order.
QList<int> DifferingRows(const TDevice &device);

// The few words a sync reads to make sure the controller still holds its confirmed image:
// spread over the whole table and over the four words of a slot.
QList<int> SpotCheckIndexes(const TDevice &device);

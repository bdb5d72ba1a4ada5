#pragma once

#include "link/devices/TDevice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rules of a controller's table, once for every window and tool: what the controller
// number is, which words a write sends, how an answer maps back to the image, how rows
// and slots correspond and how two slots compare.

inline const QString EmptySlotText = QStringLiteral("FFFFFFFFFFFFFFFF");

// The controller number that frames carry: the ID's decimal digits, nothing else (a NUL,
// a sign or a blank make it no number, never a shorter one).
std::optional<int> ControllerNumber(const QString &id);

// One "RE" or "WE" answer of the device's table.
struct WordAnswer
{
    int address = 0;    // the controller address the answer names
    int imageIndex = 0; // where the word belongs in the images
    quint16 word = 0;
};

// Decodes the four tokens of an answer of the given kind ("RE" or "WE"); none for another
// kind, a token that is no number, a word beyond 16 bits or an address outside the table.
std::optional<WordAnswer> DecodeWordAnswer(const TDevice &device, const QStringList &tokens, QLatin1String kind);

// The image indexes the write of a whole table sends, in order: every word, but of an
// empty slot only its last one.
QList<int> FullWriteIndexes(const TDevice &device);
// Every image index of the table, in order.
QList<int> TableIndexes(const TDevice &device);
// The four image indexes of each row given.
QList<int> RowIndexes(const TDevice &device, const QList<int> &rows);

// Rows count from the table's first slot; slots from image index 0.
int SlotOfRow(const TDevice &device, int row);
// The row whose slot holds the image index; may lie outside the table.
int RowOfIndex(const TDevice &device, int imageIndex);
// The last word of a slot completes it.
bool IsLastWordOfSlot(int imageIndex);

// The number a row is shown with ("R.br."): row + 1, and for a "TK71D" the second table
// numbered from 1 again; TableOfRow tells which table (1 or 2).
int TableRowNumber(const TDevice &device, int row);
int TableOfRow(const TDevice &device, int row);

// The row's slot of each image as 16 upper-case hexadecimal digits.
QString ControllerSlotText(const TDevice &device, int row);
QString DatabaseSlotText(const TDevice &device, int row);

// How two slot texts compare: exactly, as text; an empty slot is EmptySlotText.
enum class SlotMatch {
    Differ,                // both hold a media ID, not the same one
    MissingFromController, // the database has one, the controller's slot is empty
    ExtraInController,     // the controller holds one the database does not
    Same,
};
SlotMatch CompareSlotTexts(const QString &inController, const QString &inDatabase);

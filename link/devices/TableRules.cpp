/*
 * Implements the table rules shared by jobs and comparisons: parsing the controller number,
 * decoding word answers into image indexes, listing the image indexes a read or write sends,
 * converting between rows, slots and image indexes, and classifying slot texts. Row arithmetic
 * goes through FirstSlotWord and four words a slot, so row r covers image indexes FirstSlotWord +
 * 4r to FirstSlotWord + 4r + 3.
 */
#include "link/devices/TableRules.h"

namespace {

// True only when all four words from first are EmptyWord; the caller must leave four words inside
// the image.
bool slotEmpty(const TImage &image, int first)
{
    for (int w = 0; w < TDevice::WordsPerSlot; ++w) {
        if (image[size_t(first + w)] != TDevice::EmptyWord)
            return false;
    }
    return true;
}

// Decimal digits of a number below 2^31 of at most this many digits.
constexpr int MaxDigits = 9;

} // namespace

std::optional<int> ControllerNumber(const QString &id)
{
    // At most nine digits keeps number * 10 + digit below 2^31, so the int cannot overflow; ten
    // digits are refused rather than checked.
    if (id.isEmpty() || id.size() > MaxDigits)
        return std::nullopt;
    int number = 0;
    for (QChar c : id) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

std::optional<WordAnswer> DecodeWordAnswer(const TDevice &device, const QStringList &tokens, QLatin1String kind)
{
    if (tokens.size() != 4 || tokens[0] != kind)
        return std::nullopt;
    bool addressOk = false;
    bool wordOk = false;
    const int address = tokens[2].toInt(&addressOk);
    const uint word = tokens[3].toUInt(&wordOk);
    if (!addressOk || !wordOk || word > 0xFFFF)
        return std::nullopt;
    // The address must map to an image index, and that index must lie in [TableBegin(),
    // TableEnd()), so an answer naming a word outside the table is refused even if the address is
    // valid.
    const std::optional<int> index = device.ImageIndex(address);
    if (!index || *index < device.TableBegin() || *index >= device.TableEnd())
        return std::nullopt;
    return WordAnswer{address, *index, quint16(word)};
}

QList<int> FullWriteIndexes(const TDevice &device)
{
    QList<int> indexes;
    for (int i = device.TableBegin(); i < device.TableEnd(); ++i) {
        // Tables start and end on slot boundaries.
        if (i % TDevice::WordsPerSlot == 0 && slotEmpty(device.DBImage, i))
            i += TDevice::WordsPerSlot - 1;
        // For an empty database slot, i has been moved to its last word. For example, with slot 0
        // empty only index 3 is sent, and the loop resumes at 4.
        indexes.append(i);
    }
    return indexes;
}

QList<int> TableIndexes(const TDevice &device)
{
    QList<int> indexes;
    for (int i = device.TableBegin(); i < device.TableEnd(); ++i)
        indexes.append(i);
    return indexes;
}

QList<int> RowIndexes(const TDevice &device, const QList<int> &rows)
{
    QList<int> indexes;
    for (int row : rows) {
        for (int w = 0; w < TDevice::WordsPerSlot; ++w)
            indexes.append(device.RowIndex(row) + w);
    }
    return indexes;
}

int SlotOfRow(const TDevice &device, int row)
{
    // Slot numbers count from image index 0, not from the table, so with FirstSlotWord 8, row 0 is
    // slot 2.
    return device.RowIndex(row) / TDevice::WordsPerSlot;
}

int RowOfIndex(const TDevice &device, int imageIndex)
{
    // Example with FirstSlotWord 8: indexes 8–11 give row 0; index 7 gives offset −1 and −1 − 0/4
    // = −1; index 4 gives −1 − 3/4 = −1; index 3 gives −1 − 4/4 = −2.
    const int offset = imageIndex - device.FirstSlotWord;
    // Round towards minus infinity, so that an index before the table gives a row below 0.
    return offset >= 0 ? offset / TDevice::WordsPerSlot : -1 - (-offset - 1) / TDevice::WordsPerSlot;
}

bool IsLastWordOfSlot(int imageIndex)
{
    return imageIndex % TDevice::WordsPerSlot == TDevice::WordsPerSlot - 1;
}

namespace {

bool secondTableOfTK71D(const TDevice &device, int row)
{
    // A row counts as the second table's once it reaches Bank2Start / 4; for example, Bank2Start
    // 496 makes row 124 the first of it, numbered 1 by TableRowNumber.
    return device.DevType == u"TK71D" && row >= device.Bank2Start / TDevice::WordsPerSlot;
}

} // namespace

int TableRowNumber(const TDevice &device, int row)
{
    if (secondTableOfTK71D(device, row))
        return row - device.Bank2Start / TDevice::WordsPerSlot + 1;
    return row + 1;
}

int TableOfRow(const TDevice &device, int row)
{
    return secondTableOfTK71D(device, row) ? 2 : 1;
}

QString ControllerSlotText(const TDevice &device, int row)
{
    return FormatSlot(device.CtrlImage, SlotOfRow(device, row));
}

QString DatabaseSlotText(const TDevice &device, int row)
{
    return FormatSlot(device.DBImage, SlotOfRow(device, row));
}

SlotMatch CompareSlotTexts(const QString &inController, const QString &inDatabase)
{
    // Equality is tested first, so two empty slots count as Same. Otherwise an empty controller
    // slot means MissingFromController and an empty database slot means ExtraInController.
    if (inController == inDatabase)
        return SlotMatch::Same;
    if (inController == EmptySlotText)
        return SlotMatch::MissingFromController;
    if (inDatabase == EmptySlotText)
        return SlotMatch::ExtraInController;
    return SlotMatch::Differ;
}

/*
 * Normalises a typed media ID to 16 upper-case hex digits. Separators are stripped, and 14 digits
 * get their computed check byte put in front. With 16 digits whose first two do not match that
 * byte, the ID is kept and a note is added.
 */
#include "db/MediaIdInput.h"

#include "base/iButton.h"

#include <QRegularExpression>

MediaIdInput MediaIdInput::parse(const QString &typed)
{
    QString digits = typed;
    // Whitespace, dashes, colons and dots are removed, so "a3-4f …" and "A34F…" read the same.
    digits.remove(QRegularExpression(QStringLiteral("[\\s\\-:.]")));
    digits = digits.toUpper();
    static const QRegularExpression hex(QStringLiteral("^[0-9A-F]*$"));
    MediaIdInput out;
    // Empty text fails here, because its length is neither 16 nor 14.
    if (!hex.match(digits).hasMatch() || (digits.size() != 16 && digits.size() != 14)) {
        out.note = QStringLiteral("Media ID ima 16 heksadecimalnih cifara (ili 14, bez kontrolnog bajta).");
        return out;
    }
    const QString check = QStringLiteral("%1").arg(MediaIDCRC(digits), 2, 16, QLatin1Char('0')).toUpper();
    if (digits.size() == 14) {
        // The check byte is computed from the 14 digits given and put in front.
        out.mediaId = check + digits;
        return out;
    }
    out.mediaId = digits;
    if (!digits.startsWith(check))
        out.note = QStringLiteral("Kontrolni bajt %1 ne odgovara ostalim ciframa (očekuje se %2).")
                       .arg(digits.left(2), check);
    return out;
}

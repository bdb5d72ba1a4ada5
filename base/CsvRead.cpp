/*
 * Turns CSV bytes into a header and rows. decode settles the encoding and delimiterOf picks the
 * separator from the first line. parse then walks the text once, tracking whether it is inside
 * quotes and the current line number, and splits fields on the delimiter and records on LF. Rows
 * whose fields are all blank are dropped, each kept row remembers the line it began on, and the
 * first kept record becomes the header.
 */
#include "base/CsvRead.h"

#include <QStringDecoder>

namespace CsvRead {

namespace {

// The upper half of Windows-1250; its five unassigned bytes read as the replacement
// character. A table of our own, because Qt knows this code page only where it is built
// with ICU.
constexpr char16_t kUpperHalf[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

QString decode(const QByteArray &bytes, Encoding *encoding)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        *encoding = Encoding::Utf8;
        return QString::fromUtf8(bytes.mid(3));
    }
    // One stateless decoder checks the whole buffer; the text is read again as Windows-1250 only
    // if it reports an invalid sequence, so text that is valid UTF-8 is always taken as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) {
        *encoding = Encoding::Utf8;
        return text;
    }
    *encoding = Encoding::Windows1250;
    return fromWindows1250(bytes);
}

QChar delimiterOf(const QString &text)
{
    int semicolons = 0;
    int commas = 0;
    bool quoted = false;
    // Quotes toggle a flag so that separators inside them do not count, and counting stops at the
    // first line break outside quotes. For a;b,c;d the semicolons win 2 to 1, and a tie gives the
    // semicolon.
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r')))
            break;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
    }
    return commas > semicolons ? QLatin1Char(',') : QLatin1Char(';');
}

bool isBlank(const QStringList &fields)
{
    for (const QString &f : fields) {
        if (!f.trimmed().isEmpty())
            return false;
    }
    return true;
}

} // namespace

QString fromWindows1250(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        // Bytes below 0x80 are kept as they are; the others index the table from its start, so
        // byte 0x80 is entry 0.
        out.append(b < 0x80 ? QChar(b) : QChar(kUpperHalf[b - 0x80]));
    }
    return out;
}

Table parse(const QByteArray &bytes)
{
    Table table;
    const QString text = decode(bytes, &table.encoding);
    table.delimiter = delimiterOf(text);
    QList<Row> records;
    Row current{1, {}};
    QString field;
    bool quoted = false;
    int line = 1;
    // Closes the last field and keeps the record only if some field is not blank. It then starts
    // the next record at the current line, which the LF branch has already advanced, so blank
    // lines still count towards later line numbers.
    const auto endRecord = [&] {
        current.fields.append(field);
        field.clear();
        if (!isBlank(current.fields))
            records.append(current);
        current = Row{line, {}};
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one quote character. A single quote ends
            // the quoted part, and any text after it up to the next delimiter is appended to the
            // same field.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field.append(c);
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                if (c == QLatin1Char('\n'))
                    ++line;
                field.append(c);
            }
        } else if (c == QLatin1Char('"') && field.isEmpty()) {
            quoted = true;
        } else if (c == table.delimiter) {
            current.fields.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            ++line;
            endRecord();
        } else if (c != QLatin1Char('\r')) {
            field.append(c);
        }
    }
    if (!field.isEmpty() || !current.fields.isEmpty())
        endRecord();
    if (!records.isEmpty())
        table.header = records.takeFirst().fields;
    table.rows = records;
    return table;
}

} // namespace CsvRead

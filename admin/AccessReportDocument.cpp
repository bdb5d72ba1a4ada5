/*
 * Turns a report heading and the list's shown captions and rows into an HTML table inside a
 * QTextDocument, then lays that document out on A4 landscape pages for a printer, a preview or a
 * PDF file. accessReportDocument builds the document. setUpReportPage is applied to the device
 * before printReport paints onto it, and saveReportPdf follows that same order for its PDF writer.
 */
#include "admin/AccessReportDocument.h"

#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

namespace {

// Every heading text, caption and cell passes through here, so a name holding < or & shows as
// written instead of becoming markup.
QString html(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

std::unique_ptr<QTextDocument> accessReportDocument(const ReportHeading &heading, const ListExport::Shown &table)
{
    QString body = QStringLiteral("<h2>%1</h2>").arg(html(heading.title));
    for (const QString &note : heading.notes)
        body += QStringLiteral("<p>%1</p>").arg(html(note));
    // The date is written as day.month.year. hour:minute, and the count is the number of rows in
    // table, not of printed lines.
    body += QStringLiteral("<p>Datum: %1<br>Baza podataka: %2<br>Redova: %3</p>")
                .arg(html(heading.made.toString(QStringLiteral("dd.MM.yyyy. HH:mm"))), html(heading.database))
                .arg(table.rows.size());
    // The captions repeat at the top of every page.
    body += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><thead><tr>");
    // Captions and cells are both nowrap, so a long text widens its column instead of breaking
    // over lines.
    for (const QString &caption : table.captions)
        body += QStringLiteral("<th align=\"left\" style=\"white-space: nowrap\">%1</th>").arg(html(caption));
    body += QStringLiteral("</tr></thead>");
    for (const QStringList &row : table.rows) {
        body += QStringLiteral("<tr>");
        for (const QString &cell : row)
            body += QStringLiteral("<td style=\"white-space: nowrap\">%1</td>").arg(html(cell));
        body += QStringLiteral("</tr>");
    }
    body += QStringLiteral("</table>");

    auto document = std::make_unique<QTextDocument>();
    QFont font = document->defaultFont();
    // A 7-point default font lets more columns fit across a landscape page.
    font.setPointSizeF(7);
    document->setDefaultFont(font);
    document->setHtml(body);
    return document;
}

void setUpReportPage(QPagedPaintDevice &device)
{
    device.setPageSize(QPageSize(QPageSize::A4));
    device.setPageOrientation(QPageLayout::Landscape);
    // The same 12 mm margin is set on all four sides.
    device.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
}

void printReport(QTextDocument &document, QPagedPaintDevice &device)
{
    document.print(&device);
}

bool saveReportPdf(QTextDocument &document, const QString &fileName, QString *error)
{
    // An old file of that name must not pass for the new one.
    QFile::remove(fileName);
    {
        // The writer lives in its own block so that it is destroyed, finishing the PDF, before the
        // file's size is checked below.
        QPdfWriter writer(fileName);
        writer.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
        writer.setCreator(QStringLiteral("Dorvalen"));
        setUpReportPage(writer);
        printReport(document, writer);
    }
    // The writer says nothing of a file it could not open: look at what it left.
    QFile file(fileName);
    // A missing file reports size 0, so a file that was never created and an empty one both count
    // as failure; error is left untouched when it is null.
    if (file.size() > 0)
        return true;
    if (error)
        *error = QStringLiteral("datoteka nije napravljena");
    return false;
}

#pragma once

#include "widgets/ListExport.h"

#include <QDateTime>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QTextDocument;

// The printed form of the access report: a heading that names the door or the person,
// the date and the database, then the rows of the list as shown; A4 landscape, with page
// numbers.
struct ReportHeading
{
    QString title;
    // Lines under the title (the serving controllers, a warning).
    QStringList notes;
    QString database;
    QDateTime made;
};

std::unique_ptr<QTextDocument> accessReportDocument(const ReportHeading &heading, const ListExport::Shown &table);

// A4 landscape with narrow margins; the print dialog may change it afterwards.
void setUpReportPage(QPagedPaintDevice &device);
// Lays the document out on device's pages and paints them.
void printReport(QTextDocument &document, QPagedPaintDevice &device);

// A PDF file of the document; false and the reason in error when it cannot be written.
bool saveReportPdf(QTextDocument &document, const QString &fileName, QString *error);

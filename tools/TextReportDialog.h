#pragma once

#include "widgets/FixedDialog.h"

class QLabel;
class QPlainTextEdit;

// A report the operator reads and may copy elsewhere: a line above, the text in a
// read-only box, "Kopiraj" (the whole text to the clipboard) and "Zatvori".
class TextReportDialog : public FixedDialog
{
    Q_OBJECT

public:
    TextReportDialog(const QString &objectName, const QString &caption, QWidget *parent = nullptr);

    // Shows heading and text modally; returns when the operator has closed it.
    void showReport(const QString &heading, const QString &text);
    QString text() const;

private:
    QLabel *lblHeading;
    QPlainTextEdit *txtReport;
};

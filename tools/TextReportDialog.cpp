/*
 * Builds a fixed dialog with a heading label above a read-only, unwrapped text box, plus Copy and
 * Close buttons. showReport fills the label and the box and runs the dialog modally, and text
 * returns the box's contents.
 */
#include "tools/TextReportDialog.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TextReportDialog::TextReportDialog(const QString &objectName, const QString &caption, QWidget *parent)
    : FixedDialog(objectName, caption, parent),
      lblHeading(new QLabel(this)),
      txtReport(new QPlainTextEdit(this))
{
    lblHeading->setObjectName(QStringLiteral("lblHeading"));
    lblHeading->setWordWrap(true);
    body()->addWidget(lblHeading);
    txtReport->setObjectName(QStringLiteral("txtReport"));
    txtReport->setReadOnly(true);
    txtReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtReport->setFixedSize(640, 320);
    body()->addWidget(txtReport);
    QPushButton *copy = addButton(QStringLiteral("btnCopy"), QStringLiteral("Kopiraj"));
    // Copies the whole text through text(), not just the selection.
    connect(copy, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(text()); });
    QPushButton *close = addButton(QStringLiteral("btnClose"), QStringLiteral("Zatvori"));
    // Close is the default button and accepts the dialog, so pressing Enter closes it.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void TextReportDialog::showReport(const QString &heading, const QString &text)
{
    lblHeading->setText(heading);
    txtReport->setPlainText(text);
    exec();
}

QString TextReportDialog::text() const
{
    return txtReport->toPlainText();
}

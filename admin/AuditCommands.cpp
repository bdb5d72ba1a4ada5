/*
 * Creates the audit log dialog over the browser's GZ data module and the CSV import dialog once,
 * and registers a command that opens each of them modally.
 */
#include "admin/AuditCommands.h"

#include "admin/uAuditLog.h"
#include "admin/uCsvImport.h"
#include "widgets/CommandTable.h"
#include "widgets/MainBrowser.h"

AuditCommands::AuditCommands(MainBrowser &browser, CommandTable &commands, QObject *parent)
    : QObject(parent),
      frmAuditLog(new TfrmAuditLog(browser.dataGZ(), browser.dialogParent())),
      frmCsvImport(new TfrmCsvImport(browser, browser.dialogParent()))
{
    commands.add(QStringLiteral("Dnevnikizmena1"), [this] { frmAuditLog->exec(); });
    commands.add(QStringLiteral("UvozizCSV1"), [this] { frmCsvImport->exec(); });
}

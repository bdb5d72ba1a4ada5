/*
 * Builds the access report and media holder dialogs once, with the browser's dialog parent, and
 * registers two commands that open them modally.
 */
#include "admin/AccessReportCommands.h"

#include "admin/AccessReportWindow.h"
#include "admin/MediaHolderWindow.h"
#include "widgets/CommandTable.h"
#include "widgets/MainBrowser.h"

AccessReportCommands::AccessReportCommands(MainBrowser &browser, CommandTable &commands, QObject *parent)
    : QObject(parent), frmAccessReport(new AccessReportWindow(browser, browser.dialogParent())),
      frmMediaHolder(new MediaHolderWindow(browser, browser.dialogParent()))
{
    // Each command runs the dialog made in the constructor; no dialog is created per call.
    commands.add(QStringLiteral("Pregledpristupa1"), [this] { frmAccessReport->exec(); });
    commands.add(QStringLiteral("KoNosiMedij1"), [this] { frmMediaHolder->exec(); });
}

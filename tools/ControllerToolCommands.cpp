/*
 * Wires the main window's controller commands to their dialogs. The constructor builds the reader,
 * write-progress, status and state windows once, parents them to the browser's dialog parent, and
 * registers each command name in the command table. Later clicks reuse those same windows. Each
 * click needs a link from the browser and a configured controllers catalogue before it runs a
 * dialog against that link; the write asks for confirmation instead of the catalogue check.
 */
#include "tools/ControllerToolCommands.h"

#include "controllers/NetworkComputers.h"
#include "db/PinCode.h"
#include "db/uDMGZ.h"
#include "link/devices/ControllersCatalogue.h"
#include "link/devices/uGlobalVars.h"
#include "tools/ControllerDialogsEditor.h"
#include "tools/ControllerStateWindow.h"
#include "tools/uUredjaji_citanje.h"
#include "tools/uUredjaji_status.h"
#include "tools/uWriteProgress.h"
#include "widgets/CommandTable.h"
#include "widgets/MainBrowser.h"
#include "widgets/MessageBoxes.h"

// m_catalogueDialogs is built from m_status, which the header declares earlier, so m_status is
// already set here; the member order must stay that way.
ControllerToolCommands::ControllerToolCommands(MainBrowser &browser, CommandTable &commands, QObject *parent)
    : QObject(parent),
      m_browser(browser),
      frmUredjaji_citanje(new TfrmUredjaji_citanje(globals().Devices, browser.dataMain(), browser.dataGZ(),
                                                   browser.dialogParent())),
      m_writeProgress(new TfrmWriteProgress(globals().Devices, *browser.dataGZ().connMain, browser.dialogParent())),
      m_status(new TfrmUredjaji_status(
          globals().Devices, browser.dataGZ(), registry(), [&browser] { browser.TransferFromDB2Registry(); },
          browser.dialogParent())),
      m_state(new ControllerStateWindow(globals().Devices, *browser.dataGZ().connMain, browser.dialogParent())),
      m_catalogueDialogs(std::make_unique<ControllerDialogsEditor>(
          browser.dataGZ(), platformNetworkComputers(browser.dataGZ()), m_status))
{
    m_status->setCatalogueEditor(m_catalogueDialogs.get());
    frmUredjaji_citanje->setLeftOutNotice(&m_leftOut);
    m_writeProgress->setLeftOutNotice(&m_leftOut);
    TdmGZ &gz = browser.dataGZ();
    // The lambda keeps a reference to the browser's database module, so that module must outlive
    // every use of the lookup by the write window.
    m_writeProgress->setHolderLookup([&gz](const QString &mediaId) { return FindPersonByMediaID(gz, mediaId); });
    // The toolbar buttons and the menu items are two names for the same two handlers.
    commands.add(QStringLiteral("btnStatus"), [this] { btnStatusClick(); });
    commands.add(QStringLiteral("btnRead"), [this] { btnReadClick(); });
    commands.add(QStringLiteral("Statuskontrolera1"), [this] { btnStatusClick(); });
    commands.add(QStringLiteral("Citanjepisanje1"), [this] { btnReadClick(); });
    commands.add(QStringLiteral("Upisiukontrolere1"), [this] { Upisiukontrolere1Click(); });
    commands.add(QStringLiteral("StanjeKontrolera1"), [this] { StanjeKontrolera1Click(); });
}

ControllerToolCommands::~ControllerToolCommands() = default;

// Any problem the catalogue check finds is shown as an error box over the dialog parent, and the
// caller then does nothing.
bool ControllerToolCommands::controllerTool()
{
    QWidget *parent = m_browser.dialogParent();
    return ControllersConfigured(*m_browser.dataGZ().qControllers,
                                 [parent](const QString &text) { MessageBoxes::error(parent, text); });
}

void ControllerToolCommands::btnStatusClick()
{
    CommandLink *link = m_browser.link();
    // With no link the click does nothing and shows no message; the catalogue is checked only once
    // a link exists.
    if (link && controllerTool())
        m_status->Execute(*link);
}

void ControllerToolCommands::btnReadClick()
{
    // Here the catalogue check runs before the link test, so a missing catalogue is reported even
    // when there is no link.
    if (!controllerTool() || !m_browser.link())
        return;
    frmUredjaji_citanje->setLink(m_browser.link());
    frmUredjaji_citanje->exec();
}

void ControllerToolCommands::Upisiukontrolere1Click()
{
    QWidget *parent = m_browser.dialogParent();
    CommandLink *link = m_browser.link();
    // The write gets an error reporter and a yes/no question instead of controllerTool, and it
    // runs only when ConfirmWriteToAllControllers returns true.
    if (link && ConfirmWriteToAllControllers(
                    *m_browser.dataGZ().qControllers,
                    [parent](const QString &text) { MessageBoxes::error(parent, text); },
                    [parent](const QString &text) { return MessageBoxes::question(parent, text); }))
        m_writeProgress->Execute(*link);
}

void ControllerToolCommands::StanjeKontrolera1Click()
{
    CommandLink *link = m_browser.link();
    if (link && controllerTool())
        m_state->Execute(*link);
}

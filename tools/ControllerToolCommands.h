#pragma once

#include "tools/LeftOutNotice.h"

#include <QObject>

#include <memory>

class CommandTable;
class ControllerDialogsEditor;
class ControllerStateWindow;
class MainBrowser;
class TfrmUredjaji_citanje;
class TfrmUredjaji_status;
class TfrmWriteProgress;

// The controller commands of the main window: "Upiši u kontrolere", "Stanje kontrolera" and
// the status and table tools (on the debug toolbar and in "Aktivnosti"). Each checks the
// controllers catalogue first.
class ControllerToolCommands : public QObject
{
    Q_OBJECT

public:
    ControllerToolCommands(MainBrowser &browser, CommandTable &commands, QObject *parent);
    ~ControllerToolCommands() override;

private:
    // The catalogue check of the debug toolbar's tools: false when nothing is configured.
    bool controllerTool();
    void btnStatusClick();
    void btnReadClick();
    void Upisiukontrolere1Click();
    void StanjeKontrolera1Click();

    MainBrowser &m_browser;
    // Shared by the reader and the write: each warns of what is left out once.
    LeftOutNotice m_leftOut;
    TfrmUredjaji_citanje *const frmUredjaji_citanje;
    TfrmWriteProgress *const m_writeProgress;
    TfrmUredjaji_status *const m_status;
    ControllerStateWindow *const m_state;
    const std::unique_ptr<ControllerDialogsEditor> m_catalogueDialogs;
};

#pragma once

#include <QObject>

class CommandTable;
class MainBrowser;
class TfrmAuditLog;
class TfrmCsvImport;

// "Aktivnosti" -> "Uvoz iz CSV" and "Dnevnik izmena". The windows are made once, here.
class AuditCommands : public QObject
{
    Q_OBJECT

public:
    AuditCommands(MainBrowser &browser, CommandTable &commands, QObject *parent);

    TfrmAuditLog *const frmAuditLog;
    TfrmCsvImport *const frmCsvImport;
};

#pragma once

#include <QObject>

class AccessReportWindow;
class CommandTable;
class MainBrowser;
class MediaHolderWindow;

// "Aktivnosti": "Pregled pristupa" (who can open which door) and "Ko nosi ovaj medij?".
class AccessReportCommands : public QObject
{
    Q_OBJECT

public:
    AccessReportCommands(MainBrowser &browser, CommandTable &commands, QObject *parent);

    AccessReportWindow *const frmAccessReport;
    MediaHolderWindow *const frmMediaHolder;
};

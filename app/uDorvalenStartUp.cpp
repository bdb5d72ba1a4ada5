// The first-show sequence of the main window (login, connection string, connections,
// command link, link settings, device table, lists) and the change of database.
#include "app/uDorvalen.h"

#include "app/DatabaseOnConnect.h"
#include "app/uDlgConnect.h"
#include "app/uOptions.h"
#include "app/uPassword.h"
#include "base/Settings.h"
#include "base/SettingsStore.h"
#include "db/BuiltInDatabase.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/NamedQueryModel.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "db/uDMProperties.h"
#include "link/AnswerPeers.h"
#include "link/devices/ControllersCatalogue.h"
#include "link/devices/uGlobalVars.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBoxes.h"

#include <QTabBar>
#include <QTimer>

using namespace BrowserStates;

// Runs on the first show only, because m_firstShow is cleared before anything else. The order is
// login, connection string, connections, command link, link settings, debug controls (using the
// DebugCtrls value just read), device table, lists, then the catalogue transfer from the database.
void TfrmDorvalen::FormShow()
{
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // A cancelled login ends the program; nothing after it would be of use.
    if (!loginGate()) {
        // The close is queued with a zero-delay timer, so it runs after the show handling returns.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    TGlobalVars &g = globals();
    g.ConnectionString = Settings::readConnectionString(registry());
    if (g.ConnectionString.isEmpty())
        g.ConnectionString = askConnectionString();
    openConnections(g.ConnectionString);
    startCommandLink();
    readLinkSettings();
    showDebugControls(g.DebugCtrls);
    loadDeviceTable();
    openLists();
    TransferFromDB2Registry();
}

// Shows the password dialog until it is cancelled (false) or Accepted() reports success (true). A
// dialog closed with acceptance but without success asks again.
bool TfrmDorvalen::loginGate()
{
    for (;;) {
        if (frmPassword->exec() != QDialog::Accepted)
            return false;
        if (frmPassword->Accepted())
            return true;
    }
}

QString TfrmDorvalen::askConnectionString()
{
    if (frmDlgConnect->exec() != QDialog::Accepted)
        return QString();
    // A string the registry refused (reported) still serves this run.
    return frmDlgConnect->SaveConnectionString().value_or(frmDlgConnect->BuildConnectionString());
}

// With an empty string it warns, then tries the built-in database. If that throws too, reason
// keeps the message and the empty string is still set on every module, so the open fails and
// reason is shown instead of the open error. The first failing open stops the loop; modules opened
// before it stay open, and checkDatabaseOnConnect is skipped.
void TfrmDorvalen::openConnections(const QString &connectionString)
{
    QString cs = connectionString;
    QString reason; // the database's own words, shown below the program's text
    if (cs.isEmpty()) {
        MessageBoxes::warning(this, QStringLiteral("Ne postoji konekcija sa bazom podataka."));
        // The built-in settings: the embedded database, made when missing.
        try {
            cs = BuiltInDatabase::connectionString();
        } catch (const DbError &e) {
            reason = e.text();
            cs.clear();
        }
    }
    for (DataModule *dm : dataModules())
        dm->connMain->setConnectionString(cs);
    try {
        for (DataModule *dm : dataModules())
            dm->connMain->open();
    } catch (const DbError &e) {
        MessageBoxes::warning(this, QStringLiteral("Nije uspostavljena konekcija sa bazom podataka.\n\n")
                                        + (reason.isEmpty() ? e.text() : reason));
        return;
    }
    checkDatabaseOnConnect(this, connections());
}

// Returns one connection per data module, in the order of dataModules().
QList<DbConnection *> TfrmDorvalen::connections() const
{
    QList<DbConnection *> out;
    for (DataModule *dm : dataModules())
        out.append(dm->connMain);
    return out;
}

void TfrmDorvalen::startCommandLink()
{
    // m_link owns the link; globals().Link and frmOptions get plain pointers that stay valid only
    // while m_link holds it.
    m_link = std::make_unique<CommandLink>(m_ports);
    globals().Link = m_link.get();
    frmOptions->setCommandLink(m_link.get());
    connect(m_link.get(), &CommandLink::logLine, this, &TfrmDorvalen::log);
    connect(m_link.get(), &CommandLink::commErrorMessage, this, &TfrmDorvalen::showError);
    // A listener port that cannot be opened is only logged; the start-up goes on.
    if (!m_link->Listen())
        log(QStringLiteral("Port %1 za odgovore Link71 servera nije moguće otvoriti.").arg(m_ports.listener));
}

// Must run after startCommandLink, since m_link is dereferenced without a check.
void TfrmDorvalen::readLinkSettings()
{
    TGlobalVars &g = globals();
    const Settings::LinkOptions options = Settings::readLinkOptions(registry());
    g.SleepTime = options.sleepTime;
    g.DebugCtrls = options.debugCtrls;
    m_link->SetSleepTime(g.SleepTime);
}

void TfrmDorvalen::loadDeviceTable()
{
    SettingsStore store(registry());
    const RegistryLoadResult result = LoadDevicesFromRegistry(globals().Devices, store);
    // When a link exists, the listener accepts answers from the servers of the devices just
    // loaded.
    if (m_link)
        AllowAnswersFromServersOf(m_link->Listener(), globals().Devices, ReplyListener::PeerLookup::Background);
    // An error and a warning are reported separately, so both can appear.
    if (!result.error.isEmpty())
        showError(result.error);
    if (!result.warning.isEmpty())
        MessageBoxes::warning(this, result.warning);
}

void TfrmDorvalen::openLists()
{
    // fillDetailTabs emits no tab signal, so the first Persons tab is applied by calling
    // tabDetailsChange(0) directly.
    fillDetailTabs(View::Persons);
    tabDetailsChange(0);
    SetColumns(m_master, dmMain->qPersons, master(View::Persons).columns);
    // Queries open only on an open main connection; the grids get their columns either way.
    if (dmMain->connMain->isOpen()) {
        guarded([this] {
            dmMain->qPersons->open();
            dmMain->qViewMediaIDHist->open();
        });
    }
    SetColumns(m_detail, dmMain->qPersonsGroups, detail(View::Persons, QStringLiteral("Grupe")).columns);
    SetColumns(m_media, dmMain->qViewMediaIDHist,
               {QStringLiteral("IDNo"), QStringLiteral("VaziOd"), QStringLiteral("VaziDo")});
    // The same cached model gets its columns again, now with display captions instead of the field
    // names SetColumns used.
    modelOf(dmMain->qViewMediaIDHist)
        ->setColumns({{QStringLiteral("IDNo"), QStringLiteral("IDNo")},
                      {QStringLiteral("VaziOd"), QStringLiteral("Važi od")},
                      {QStringLiteral("VaziDo"), QStringLiteral("Važi do")}});
    for (const QString &field : {QStringLiteral("VaziOd"), QStringLiteral("VaziDo")})
        dmMain->qViewMediaIDHist->setDisplayFormat(field, NamedQuery::DateTimeFormat);
}

void TfrmDorvalen::TransferFromDB2Registry()
{
    // Skipped when the dmGZ connection is closed; results are reported as in loadDeviceTable.
    if (!dmGZ->connMain->isOpen())
        return;
    SettingsStore store(registry());
    const CatalogueTransferResult result = ::TransferFromDB2Registry(globals().Devices, *dmGZ->qControllers, store);
    if (m_link)
        AllowAnswersFromServersOf(m_link->Listener(), globals().Devices, ReplyListener::PeerLookup::Background);
    if (!result.error.isEmpty())
        showError(result.error);
    if (!result.warning.isEmpty())
        MessageBoxes::warning(this, result.warning);
}

void TfrmDorvalen::Database1Click()
{
    if (frmDlgConnect->exec() != QDialog::Accepted)
        return;
    // Nothing changes when the dialog is cancelled or SaveConnectionString returns no string.
    const std::optional<QString> chosen = frmDlgConnect->SaveConnectionString();
    if (!chosen)
        return;
    globals().ConnectionString = *chosen;
    // Closing a connection closes its queries; then all three open on the new string.
    for (DataModule *dm : dataModules())
        dm->connMain->close();
    const bool opened = guarded([this] {
        for (DataModule *dm : dataModules()) {
            dm->connMain->setConnectionString(globals().ConnectionString);
            dm->connMain->open();
        }
    });
    // After a failed open the lists are not reopened and stay closed.
    if (!opened)
        return;
    checkDatabaseOnConnect(this, connections());
    reopenLists();
}

void TfrmDorvalen::reopenLists()
{
    // The current view is shown again from its start, on the new connection.
    tabMainChange(tabMain->currentIndex());
    guarded([this] {
        dmMain->qViewMediaIDHist->open();
        dmProperties->qTimeIntervals->open();
    });
}

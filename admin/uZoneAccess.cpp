/*
 * Holds the dialog that sets the access mode of one person-zone or group-zone link. Holder chooses
 * the object name, the link table and the wording. Callers set the names and the current mode
 * before each showing, and opened() applies them. OK records the change on the audit trail and
 * updates the link in one transaction. The dialog closes Accepted only if both succeeded.
 */
#include "admin/uZoneAccess.h"

#include "admin/AccessModeBox.h"
#include "admin/LinkStatements.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "widgets/MainBrowser.h"
#include "widgets/MessageBoxes.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The link table reference is chosen once from the holder and never changes.
TfrmZoneAccess::TfrmZoneAccess(Holder holder, MainBrowser &browser, QWidget *parent)
    : FixedDialog(holder == Holder::Person ? QStringLiteral("frmZoneAccess") : QStringLiteral("frmGZoneAccess"),
                  QStringLiteral("Pristup zoni"), parent),
      m_holder(holder),
      m_link(holder == Holder::Person ? LinkTables::PersonZone : LinkTables::GroupZone),
      m_browser(browser)
{
    lblText = new QLabel(this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setMinimumWidth(320);
    body()->addWidget(lblText);
    // The selector's index is the mode value that gets stored.
    cmbAccess = AccessMode::newBox(this);
    body()->addWidget(cmbAccess);
    connect(addOkCancel(), &QPushButton::clicked, this, &TfrmZoneAccess::btnOKClick);
}

void TfrmZoneAccess::setTexts(const QString &holderName, const QString &zoneName)
{
    m_holderName = holderName;
    m_zoneName = zoneName;
}

void TfrmZoneAccess::setMode(const QString &mode)
{
    bool number = false;
    const int value = mode.trimmed().toInt(&number);
    // " 2 " gives 2 if the selector has at least three entries. "x", "-1" or an index past the
    // last entry give -1, which opened() skips, so the selector keeps its index.
    m_mode = number && value >= 0 && value < cmbAccess->count() ? value : -1;
}

void TfrmZoneAccess::opened()
{
    if (m_mode >= 0)
        cmbAccess->setCurrentIndex(m_mode);
    const QString holderWord = m_holder == Holder::Person ? QStringLiteral(" za osobu ") : QStringLiteral(" za grupu ");
    // The label is rebuilt on every opening from the names set by setTexts.
    lblText->setText(QStringLiteral("Odredite pristup zoni ") + m_zoneName + holderWord + m_holderName);
}

void TfrmZoneAccess::btnOKClick()
{
    bool saved = false;
    try {
        // In the zone view the zone is the master and the holder the detail row; elsewhere
        // the other way round.
        NamedQuery *detail = m_browser.detailQuery();
        NamedQuery *zones = m_browser.dataMain().qZones;
        NamedQuery *holders = m_holder == Holder::Person ? m_browser.dataMain().qPersons : m_browser.dataMain().qGroups;
        const bool zoneView = m_browser.currentView() == MainBrowser::View::Zones;
        // In the zone view the zone ID comes from the master qZones and the holder ID from the
        // detail row. In the person or group views the zone comes from the detail row and the
        // holder from the master list.
        const QString zone = (zoneView ? zones : detail)->asString(QStringLiteral("ID"));
        const QString holder = (zoneView ? detail : holders)->asString(QStringLiteral("ID"));
        NamedQuery &qAction = *m_browser.dataGZ().qAction;
        m_browser.dataGZ().connMain->transaction([&] {
            // The audit key is built from holder then zone, and the audit entry is written before
            // the update runs.
            AuditTrail::recordChange(m_browser.dataGZ().connMain->database(), m_link.table,
                                     auditKey(m_link, {holder, zone}),
                                     {{QStringLiteral("UkljucenIPinKod"), cmbAccess->currentIndex()}},
                                     AuditTrail::Action::AccessMode);
            qAction.setText(modeUpdateStatement(m_link, cmbAccess->currentIndex(), holder, zone));
            qAction.execute();
        });
        saved = true;
    } catch (const DbError &e) {
        // The link keeps its mode; the operator sees why.
        MessageBoxes::error(this, e.text());
    }
    // A database error ends the dialog as Rejected, after the message box.
    done(saved ? Accepted : Rejected);
}

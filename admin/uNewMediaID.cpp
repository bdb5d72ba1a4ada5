/*
 * Records that a 16-character media ID is assigned to the person focused in the person list, from
 * the date and time in the boxes. btnOKClick checks the length, then keyAccepted checks for
 * hexadecimal digits, compares the check byte with MediaIDCRC and asks when another person holds
 * the key. addAssignment then appends a row through the assignment table query. On success the
 * person's PIN-bearing media ID is rebuilt with SavePinCode, the history view is re-read whether
 * or not the row was added, and the dialog closes only when the row was added. The date box treats
 * its minimum date as cleared, and a cleared date makes addAssignment fail.
 */
#include "admin/uNewMediaID.h"

#include "base/iButton.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/PinCode.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "widgets/MessageBoxes.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeEdit>

namespace {

// The date box shows its lowest date as empty: that is the cleared box.
const QDate kClearedDate(1899, 12, 30);

QPushButton *dateButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With autoDefault off, Enter in the key box does not press "Obriši" or "Danas".
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The data modules are held by reference, and every query used in the handlers comes from them at
// click time.
TfrmNewMediaID::TfrmNewMediaID(TdmMain &dmMain, TdmGZ &dmGZ, QWidget *parent)
    : FixedDialog(QStringLiteral("frmNewMediaID"), QStringLiteral("Media ID"), parent),
      m_dmMain(dmMain),
      m_dmGZ(dmGZ),
      edtMediaID(new QLineEdit(this)),
      edtDate(new QDateEdit(this)),
      edtTime(new QTimeEdit(this))
{
    edtMediaID->setObjectName(QStringLiteral("edtMediaID"));
    // Wide enough for 16 digits; the length is checked, not cut.
    edtMediaID->setMinimumWidth(edtMediaID->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 22);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->setCalendarPopup(true);
    edtDate->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    edtDate->setMinimumDate(kClearedDate);
    // QDateEdit shows the special text when the date equals the minimum, so kClearedDate appears
    // as a blank box.
    edtDate->setSpecialValueText(QStringLiteral(" "));
    edtTime->setObjectName(QStringLiteral("edtTime"));
    edtTime->setDisplayFormat(QStringLiteral("HH:mm"));

    QPushButton *clear = dateButton(this, QStringLiteral("btnClearDate"), QStringLiteral("Obriši"));
    QPushButton *today = dateButton(this, QStringLiteral("btnToday"), QStringLiteral("Danas"));
    auto *when = new QHBoxLayout;
    when->addWidget(edtDate, 1);
    when->addWidget(clear);
    when->addWidget(today);
    when->addWidget(edtTime);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Media ID"), edtMediaID);
    form->addRow(QStringLiteral("Datum i vreme"), when);
    body()->addLayout(form);

    connect(addOkCancel(), &QPushButton::clicked, this, &TfrmNewMediaID::btnOKClick);
    connect(clear, &QPushButton::clicked, this, &TfrmNewMediaID::btnClearDateClick);
    connect(today, &QPushButton::clicked, this, &TfrmNewMediaID::btnTodayClick);
}

void TfrmNewMediaID::opened()
{
    // Each showing starts with an empty key, today's date and 00:00.
    edtMediaID->clear();
    edtDate->setDate(QDate::currentDate());
    edtTime->setTime(QTime(0, 0));
    edtMediaID->setFocus();
}

void TfrmNewMediaID::btnClearDateClick()
{
    edtDate->setDate(kClearedDate);
}

void TfrmNewMediaID::btnTodayClick()
{
    edtDate->setDate(QDate::currentDate());
}

bool TfrmNewMediaID::dateCleared() const
{
    return edtDate->date() == kClearedDate;
}

void TfrmNewMediaID::btnOKClick()
{
    const QString mediaID = edtMediaID->text();
    // Checked before anything else; for example "ABC" gets the length warning and nothing is
    // queried.
    if (mediaID.size() != 16) {
        MessageBoxes::warning(this, QStringLiteral("Pogresna duzina MediaID !!!."));
        return;
    }
    NamedQuery &qPersons = *m_dmMain.qPersons;
    // With no person focused, personID and the PIN passed to SavePinCode are both empty strings.
    const bool hasPerson = qPersons.isActive() && !qPersons.isEmpty();
    const QString personID = hasPerson ? qPersons.asString(QStringLiteral("ID")) : QString();
    if (!keyAccepted(mediaID, personID))
        return;
    // The PIN-bearing media ID is rebuilt only after the assignment row is written; its result is
    // not checked.
    const bool added = addAssignment(mediaID, personID);
    if (added) {
        // A failed rebuild is not reported: the assignment itself stands.
        SavePinCode(m_dmGZ, personID, hasPerson ? qPersons.asString(QStringLiteral("PinKod")) : QString(), false,
                    true);
    }
    try {
        // The history view is re-read whether or not the row was added.
        m_dmMain.qViewMediaIDHist->requery();
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
    }
    if (added)
        accept();
}

bool TfrmNewMediaID::keyAccepted(const QString &mediaID, const QString &personID)
{
    // A key that is not hexadecimal can never be written into a controller.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    // Hex digits are checked first, so the two-digit prefix read below is a valid hexadecimal
    // number.
    if (!hex.match(mediaID).hasMatch()) {
        MessageBoxes::warning(this, kNotHexText);
        return false;
    }
    // Example: a key starting "3A" gives 0x3A = 58, which must equal MediaIDCRC of the key. A
    // mismatch stops the save unless the operator confirms.
    if (mediaID.left(2).toUInt(nullptr, 16) != MediaIDCRC(mediaID)
        && !MessageBoxes::question(this, checkByteQuestion(mediaID)))
        return false;
    try {
        // Looks for active holders of this key other than the chosen person, with both values
        // bound as parameters.
        QSqlQuery holder(m_dmMain.connMain->database());
        holder.prepare(QStringLiteral("SELECT IDZaposlenog, Prezime, Ime FROM viewMediaIDActive "
                                      "WHERE IDNo = :IDNo AND IDZaposlenog <> :IDZaposlenog"));
        holder.bindValue(QStringLiteral(":IDNo"), mediaID);
        holder.bindValue(QStringLiteral(":IDZaposlenog"), personID);
        if (!holder.exec())
            throw DbError(holder.lastError().text());
        // Only the first holder found is named, and the operator's answer becomes the result. With
        // no other holder the key is accepted.
        if (holder.next()) {
            const QString name = QStringLiteral("%1 %2 (ID %3)")
                                     .arg(holder.value(1).toString(), holder.value(2).toString(), holder.value(0).toString());
            return MessageBoxes::question(this, movedKeyQuestion(mediaID, name));
        }
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
        return false;
    }
    return true;
}

QString TfrmNewMediaID::checkByteQuestion(const QString &mediaID)
{
    return QStringLiteral("Kontrolni bajt Media ID-a „%1“ ne odgovara ostalim ciframa: ključ je možda pogrešno "
                          "upisan.\nDa li želite da ga ipak sačuvate?")
        .arg(mediaID);
}

QString TfrmNewMediaID::movedKeyQuestion(const QString &mediaID, const QString &holder)
{
    return QStringLiteral("Media ID „%1“ je sada dodeljen osobi %2. Ako nastavite, ključ prelazi na odabranu osobu i "
                          "više ne otvara vrata prethodnoj.\nDa li želite da nastavite?")
        .arg(mediaID, holder);
}

// A cleared date is thrown as a DbError, so it goes through the same cancel, close and error-box
// path as a database failure.
bool TfrmNewMediaID::addAssignment(const QString &mediaID, const QString &personID)
{
    NamedQuery &table = *m_dmMain.qZaposleni_Memorija;
    try {
        if (dateCleared())
            throw DbError(QStringLiteral("The date box is empty."));
        table.open();
        table.insert();
        table.setValue(QStringLiteral("IDNo"), mediaID);
        table.setValue(QStringLiteral("IDZaposlenog"), personID);
        table.setValue(QStringLiteral("DatumDodeljivanja"),
                       QDateTime(edtDate->date(), QTime(edtTime->time().hour(), edtTime->time().minute())));
        table.post();
        // The whole assignment table is held only while a row is added.
        table.close();
        return true;
    } catch (const DbError &) {
        // The pending insert is cancelled before closing, and the table is closed on both
        // outcomes.
        table.cancel();
        table.close();
        MessageBoxes::error(this, QStringLiteral("Greska u unosu, podaci nisu dodati u bazu."));
        return false;
    }
}

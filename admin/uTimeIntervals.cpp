/*
 * Builds the time-interval catalogue window. timeIntervals() describes its columns, editor fields,
 * two editors and messages. TimeIntervalStore reads the list from TdmProperties.qTimeIntervals. It
 * writes each add, edit and delete to tblDorvVremenskiIntervali through TdmGZ's main connection
 * and the action query. Each write runs in one transaction together with its audit-trail entry.
 * The constructor hands the entry and the store to CatalogueWindow, which owns the store.
 */
#include "admin/uTimeIntervals.h"

#include "admin/ActionQuery.h"
#include "db/AuditTrail.h"
#include "db/SqlText.h"
#include "db/uDMGZ.h"
#include "db/uDMProperties.h"

#include <functional>

using SqlText::quoted;

namespace {

// The audit entries use this name, while the SQL statements below and the requireChanged call
// spell the table out literally, so renaming the table means changing all of them.
const QString Table = QStringLiteral("tblDorvVremenskiIntervali");

// The audit key names the database column IDIntervala but takes its value from the record's
// catalogue field "ID".
AuditTrail::Fields keyOf(const CatalogueRecord &r)
{
    return {{QStringLiteral("IDIntervala"), r.value(QStringLiteral("ID"))}};
}

// The three catalogue fields map to their columns in the order ID, From, To, and insert relies on
// this order when it drops the first entry.
AuditTrail::Fields valuesOf(const CatalogueRecord &r)
{
    return {{QStringLiteral("IDIntervala"), r.value(QStringLiteral("ID"))},
            {QStringLiteral("Od"), r.value(QStringLiteral("From"))},
            {QStringLiteral("Do"), r.value(QStringLiteral("To"))}};
}

CatalogueEntry timeIntervals()
{
    // Both editors share one label list, in the same order as the fields.
    const QStringList labels = {QStringLiteral("ID"), QStringLiteral("Od"), QStringLiteral("Do")};
    // Only the new editor turns on alwaysSetsTimes, keepsValues and staysOpen; the edit editor
    // leaves them at their defaults.
    return CatalogueEntry{
        .objectName = QStringLiteral("frmTimeIntervals"),
        .caption = QStringLiteral("Vremenski intervali"),
        .columns = {{QStringLiteral("ID"), QStringLiteral("ID")},
                    {QStringLiteral("From"), QStringLiteral("Od")},
                    {QStringLiteral("To"), QStringLiteral("Do")}},
        .fields = {{QStringLiteral("ID"), QStringLiteral("edID"), CatalogueField::Text, 10},
                   {QStringLiteral("From"), QStringLiteral("edFrom"), CatalogueField::Time, 5},
                   {QStringLiteral("To"), QStringLiteral("edTo"), CatalogueField::Time, 5}},
        .keyField = QStringLiteral("ID"),
        .newEditor = {.objectName = QStringLiteral("frmNewTimeInterval"),
                      .caption = QStringLiteral("Nov vremenski interval"),
                      .labels = labels,
                      .okText = QStringLiteral("Dodaj"),
                      .cancelText = QStringLiteral("Odustani"),
                      .alwaysText = QStringLiteral("Uvek"),
                      .alwaysSetsTimes = true,
                      .keepsValues = true,
                      .staysOpen = true},
        .editEditor = {.objectName = QStringLiteral("frmEditTimeInterval"),
                       .caption = QStringLiteral("Izmena podataka o vremenskom intervalu"),
                       .labels = labels,
                       .okText = QStringLiteral("U redu"),
                       .cancelText = QStringLiteral("Otkaži"),
                       .alwaysText = QStringLiteral("Always")},
        .texts = {.requiredWarning = QStringLiteral("Sva polja moraju biti popunjena."),
                  .deleteQuestion = QStringLiteral("Jeste li sigurni da želite da izbrišete odabrani vremenski interval?"),
                  .addError = QStringLiteral("Greska u unosu, podaci nisu dodati u bazu."),
                  .editError = QStringLiteral("Greska u unosu, podaci u bazi nisu izmenjeni."),
                  .deleteError = QStringLiteral("Greška u unosu, podaci nisu izbrisani.")},
    };
}

// Times come from the editors as hh:mm, whatever the workstation's time format.
class TimeIntervalStore : public CatalogueStore
{
public:
    // Both are held by reference, so the data modules must outlive the store and the window that
    // owns it.
    TimeIntervalStore(TdmGZ &gz, TdmProperties &properties) : m_gz(gz), m_properties(properties) {}

    // The list comes from TdmProperties while every write goes through TdmGZ.
    NamedQuery *list() const override { return m_properties.qTimeIntervals; }

    void insert(const CatalogueRecord &r) override
    {
        // The audit values skip IDIntervala with mid(1), since the key already carries it.
        // OdOffset and DoOffset are always inserted as 0.
        run([&](const QSqlDatabase &db) { AuditTrail::recordNew(db, Table, keyOf(r), valuesOf(r).mid(1)); },
            QStringLiteral("INSERT INTO tblDorvVremenskiIntervali(IDIntervala, Od, Do, OdOffset, DoOffset) VALUES (")
            + quoted(r.value(QStringLiteral("ID")).toString()) + QStringLiteral(", ")
            + quoted(r.value(QStringLiteral("From")).toString()) + QStringLiteral(", ")
            + quoted(r.value(QStringLiteral("To")).toString()) + QStringLiteral(", 0, 0)"));
    }

    void update(const CatalogueRecord &before, const CatalogueRecord &after) override
    {
        run([&](const QSqlDatabase &db) {
            // Both the audit key and the WHERE clause use the ID from before, so a change of ID
            // still finds the old row.
            AuditTrail::recordChange(db, Table, keyOf(before), valuesOf(before), valuesOf(after));
        },
            QStringLiteral("UPDATE tblDorvVremenskiIntervali SET IDIntervala = ")
                + quoted(after.value(QStringLiteral("ID")).toString()) + QStringLiteral(", Od = ")
                + quoted(after.value(QStringLiteral("From")).toString()) + QStringLiteral(", Do = ")
                + quoted(after.value(QStringLiteral("To")).toString()) + QStringLiteral(" WHERE IDIntervala = ")
                + quoted(before.value(QStringLiteral("ID")).toString()),
            true);
    }

    // Deletion records the full old values, since the row is gone afterwards.
    void remove(const CatalogueRecord &r) override
    {
        run([&](const QSqlDatabase &db) { AuditTrail::recordDeletion(db, Table, keyOf(r), valuesOf(r)); },
            QStringLiteral("DELETE FROM tblDorvVremenskiIntervali WHERE IDIntervala = ")
            + quoted(r.value(QStringLiteral("ID")).toString()));
    }

private:
    // The statement with its record on the audit trail, in one transaction.
    void run(const std::function<void(const QSqlDatabase &)> &record, const QString &sql, bool mustChange = false)
    {
        // The audit record is written before the statement inside the same transaction callback,
        // so both belong to one transaction.
        m_gz.connMain->transaction([&] {
            record(m_gz.connMain->database());
            // The count of changed rows is checked only when mustChange is set, which is the case
            // for update alone. An insert or delete that changes nothing is not checked here.
            const int changed = ActionQuery::execute(*m_gz.qAction, sql);
            if (mustChange)
                ActionQuery::requireChanged(changed, QStringLiteral("tblDorvVremenskiIntervali"));
        });
    }

    // References to the data modules passed to the window's constructor.
    TdmGZ &m_gz;
    TdmProperties &m_properties;
};

} // namespace

// Each window builds a fresh catalogue entry and its own store.
TfrmTimeIntervals::TfrmTimeIntervals(TdmGZ &gz, TdmProperties &properties, QWidget *parent)
    : CatalogueWindow(timeIntervals(), std::make_unique<TimeIntervalStore>(gz, properties), parent)
{
}

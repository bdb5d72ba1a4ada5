/*
 * Configures the generic CatalogueWindow for access points and gives it a store that writes them.
 * accessPoints() describes the list columns, the three editor fields (ID, name, zone chooser), the
 * two editors and the message texts. AccessPointStore supplies the list query, the zone choices
 * from qZones, and the inserts, updates and deletes. Each write runs in one transaction on the
 * main connection: an audit record first, then statements through qAction. The zone lives in the
 * link table tblDorvZone_TackePristupa, not in the access point's own row.
 */
#include "admin/uAccessPoints.h"

#include "admin/ActionQuery.h"
#include "db/AuditTrail.h"
#include "db/DbError.h"
#include "db/LinkNumbering.h"
#include "db/SqlText.h"
#include "db/uDMGZ.h"
#include "widgets/MessageBoxes.h"

using SqlText::quoted;

namespace {

const QString InputError = QStringLiteral("Greska u unosu, podaci nisu dodati u bazu.");
const QString LinkTable = QStringLiteral("tblDorvZone_TackePristupa");
const QString PointTable = QStringLiteral("tblDorvTackePristupa");

// An access point with the zone it opens, as one record of the audit trail.
AuditTrail::Fields keyOf(const CatalogueRecord &r)
{
    // The audit trail keys an access point by its ID alone.
    return {{QStringLiteral("IDTackePristupa"), r.value(QStringLiteral("IDTackePristupa"))}};
}

AuditTrail::Fields valuesOf(const CatalogueRecord &r)
{
    // The ID comes first; insert drops it with mid(1), so a new record's values are the name and
    // the zone only.
    return {{QStringLiteral("IDTackePristupa"), r.value(QStringLiteral("IDTackePristupa"))},
            {QStringLiteral("Naziv"), r.value(QStringLiteral("Naziv"))},
            {QStringLiteral("IDZone"), r.value(QStringLiteral("IDZone"))}};
}

CatalogueEntry accessPoints()
{
    // One label list serves both editors.
    const QStringList labels = {QStringLiteral("ID"), QStringLiteral("Naziv"), QStringLiteral("Ulazak u zonu")};
    return CatalogueEntry{
        .objectName = QStringLiteral("frmAccessPoints"),
        .caption = QStringLiteral("Tačke pristupa"),
        .columns = {{QStringLiteral("IDTackePristupa"), QStringLiteral("ID")},
                    {QStringLiteral("Naziv"), QStringLiteral("Naziv")},
                    {QStringLiteral("IDZone"), QStringLiteral("Ulazak u zonu")}},
        .fields = {{QStringLiteral("IDTackePristupa"), QStringLiteral("edID"), CatalogueField::Text, 10},
                   {QStringLiteral("Naziv"), QStringLiteral("edName"), CatalogueField::Text, 50},
                   {QStringLiteral("IDZone"), QStringLiteral("cxLookupcmbZone"), CatalogueField::Choice, 10}},
        .keyField = QStringLiteral("IDTackePristupa"),
        .newEditor = {.objectName = QStringLiteral("frmNewAccessPoint"),
                      .caption = QStringLiteral("Nova tačka pristupa"),
                      .labels = labels,
                      .okText = QStringLiteral("U redu"),
                      .cancelText = QStringLiteral("Otkaži")},
        .editEditor = {.objectName = QStringLiteral("frmEditAccessPoint"),
                       .caption = QStringLiteral("Izmena tačke pristupa"),
                       .labels = labels,
                       .okText = QStringLiteral("U redu"),
                       .cancelText = QStringLiteral("Otkaži"),
                       .focusKey = QStringLiteral("Naziv")},
        .texts = {.requiredWarning = QStringLiteral("Sva polja moraju biti popunjena."),
                  .deleteQuestion = QStringLiteral("Jeste li sigurni da želite da izbrišete odabranu tačku pristupa?"),
                  .addError = InputError,
                  .editError = InputError,
                  .deleteError = QStringLiteral("Greška u unosu, podaci nisu izbrisani.")},
    };
}

// The zone is linked by the ID chosen in the chooser, so zones that share a name
// cannot be mixed up.
class AccessPointStore : public CatalogueStore
{
public:
    explicit AccessPointStore(TdmGZ &gz) : m_gz(gz) {}

    NamedQuery *list() const override { return m_gz.qAccessPoints; }

    void open() override
    {
        // Zones open first, so the chooser has its rows; close runs in reverse order.
        m_gz.qZones->open();
        m_gz.qAccessPoints->open();
    }

    void close() override
    {
        m_gz.qAccessPoints->close();
        m_gz.qZones->close();
    }

    // Each choice shows a zone's name and carries its ID. With qZones closed there are none. The
    // argument is ignored.
    QList<CatalogueChoice> choices(const QString &) const override
    {
        NamedQuery *zones = m_gz.qZones;
        QList<CatalogueChoice> out;
        if (!zones->isActive())
            return out;
        const int id = zones->fieldIndex(QStringLiteral("IDZone"));
        const int name = zones->fieldIndex(QStringLiteral("Naziv"));
        for (int r = 0; r < zones->rowCount(); ++r)
            out.append({zones->cell(r, name).toString(), zones->cell(r, id).toString()});
        return out;
    }

    void newEditorOpened(QWidget *editor) override
    {
        try {
            // Only a warning: the editor stays open with no zone defined, and a database error is
            // shown rather than thrown.
            if (!ActionQuery::hasRows(*m_gz.qAction, QStringLiteral("SELECT * FROM tblDorvZone")))
                MessageBoxes::warning(editor, QStringLiteral("Morate definisati bar jednu Zonu pre dodavanja Tacke pristupa."));
        } catch (const DbError &e) {
            MessageBoxes::error(editor, e.text());
        }
    }

    void insert(const CatalogueRecord &r) override
    {
        const QString id = r.value(QStringLiteral("IDTackePristupa")).toString();
        // The audit record, the point row and its link row all go in one transaction.
        m_gz.connMain->transaction([&] {
            AuditTrail::recordNew(db(), PointTable, keyOf(r), valuesOf(r).mid(1));
            run(QStringLiteral("INSERT INTO tblDorvTackePristupa(IDTackePristupa, Naziv) VALUES (") + quoted(id)
                + QStringLiteral(", ") + quoted(r.value(QStringLiteral("Naziv")).toString()) + QStringLiteral(")"));
            insertLink(r.value(QStringLiteral("IDZone")).toString(), id);
        });
    }

    void update(const CatalogueRecord &before, const CatalogueRecord &after) override
    {
        const QString oldId = before.value(QStringLiteral("IDTackePristupa")).toString();
        const QString newId = after.value(QStringLiteral("IDTackePristupa")).toString();
        const QString zone = after.value(QStringLiteral("IDZone")).toString();
        m_gz.connMain->transaction([&] {
            // The record keeps both the old and the new name, zone and ID.
            AuditTrail::recordChange(db(), PointTable, keyOf(before), valuesOf(before), valuesOf(after));
            // The affected-row count of the point UPDATE goes to requireChanged with the table
            // name.
            ActionQuery::requireChanged(
                run(QStringLiteral("UPDATE tblDorvTackePristupa SET IDTackePristupa = ") + quoted(newId)
                    + QStringLiteral(", Naziv = ") + quoted(after.value(QStringLiteral("Naziv")).toString())
                    + QStringLiteral(" WHERE IDTackePristupa = ") + quoted(oldId)),
                QStringLiteral("tblDorvTackePristupa"));
            // Every zone link of the access point follows; one that had none gets one. The
            // foreign key may already have carried the links to the new ID.
            const int links = run(QStringLiteral("UPDATE tblDorvZone_TackePristupa SET IDZone = ") + quoted(zone)
                                  + QStringLiteral(", IDTackePristupa = ") + quoted(newId)
                                  + QStringLiteral(" WHERE IDTackePristupa IN (") + quoted(oldId)
                                  + QStringLiteral(", ") + quoted(newId) + QStringLiteral(")"));
            // Example: renaming A to B when the foreign key already moved the link to B, IN (A, B)
            // still finds it, so links is 1 and no second link is made. A point that had no link
            // gives 0, and one is inserted.
            if (links == 0)
                insertLink(zone, newId);
        });
    }

    void remove(const CatalogueRecord &r) override
    {
        // Quoted once and reused in both DELETEs.
        const QString id = quoted(r.value(QStringLiteral("IDTackePristupa")).toString());
        m_gz.connMain->transaction([&] {
            AuditTrail::recordDeletion(db(), PointTable, keyOf(r), valuesOf(r));
            // The link goes before the point row, and only the link to the record's zone is
            // deleted.
            run(QStringLiteral("DELETE FROM tblDorvZone_TackePristupa WHERE IDTackePristupa = ") + id
                + QStringLiteral(" AND IDZone = ") + quoted(r.value(QStringLiteral("IDZone")).toString()));
            run(QStringLiteral("DELETE FROM tblDorvTackePristupa WHERE IDTackePristupa = ") + id);
        });
    }

private:
    // Returns the affected-row count, which update relies on.
    int run(const QString &sql) { return ActionQuery::execute(*m_gz.qAction, sql); }
    QSqlDatabase db() const { return m_gz.connMain->database(); }

    void insertLink(const QString &zone, const QString &accessPoint)
    {
        // The number comes from the table's current largest id, read inside the caller's
        // transaction; next() gives the number after it. Status is written as 1.
        LinkNumbering numbers = LinkNumbering::afterMax(
            ActionQuery::firstValue(*m_gz.qAction, LinkNumbering::maxIdStatement(LinkTable), QStringLiteral("id")));
        run(QStringLiteral("INSERT INTO tblDorvZone_TackePristupa(id, IDZone, IDTackePristupa, Status) VALUES (")
            + QString::number(numbers.next()) + QStringLiteral(", ") + quoted(zone) + QStringLiteral(", ")
            + quoted(accessPoint) + QStringLiteral(", 1)"));
    }

    TdmGZ &m_gz;
};

} // namespace

// The window receives the store as a unique_ptr and so owns it.
TfrmAccessPoints::TfrmAccessPoints(TdmGZ &gz, QWidget *parent)
    : CatalogueWindow(accessPoints(), std::make_unique<AccessPointStore>(gz), parent)
{
}

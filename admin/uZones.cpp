#include "admin/uZones.h"

#include "admin/ActionQuery.h"
#include "db/SqlText.h"
#include "db/uDMGZ.h"
#include "widgets/QueryBoundStore.h"

namespace {

// A zone's links go with it (the foreign keys' rule). Its access-point links are said in
// the question: without them the doors of the zone no longer belong to any zone, which the
// operator must know before agreeing. Refusing instead would leave the operator to unlink
// each access point first, through a window per access point, for the same result.
class ZoneStore : public QueryBoundStore
{
public:
    explicit ZoneStore(TdmGZ &gz) : QueryBoundStore(gz.qZones), m_gz(gz) {}

    QString deleteConsequence(const CatalogueRecord &focused) override
    {
        const int links = ActionQuery::firstValue(
                              *m_gz.qAction,
                              QStringLiteral("SELECT COUNT(*) AS Broj FROM tblDorvZone_TackePristupa WHERE IDZone = ")
                                  + SqlText::quoted(focused.value(QStringLiteral("IDZone")).toString()),
                              QStringLiteral("Broj"))
                              .toInt();
        return zoneAccessPointLinksText(links);
    }

private:
    TdmGZ &m_gz;
};

const QString InputError = QStringLiteral("Greska u unosu, podaci nisu dodati u bazu.");

CatalogueEntry zones()
{
    return CatalogueEntry{
        .objectName = QStringLiteral("frmZones"),
        .caption = QStringLiteral("Zone"),
        .columns = {{QStringLiteral("IDZone"), QStringLiteral("ID zone")}, {QStringLiteral("Naziv"), QStringLiteral("Naziv")}},
        .fields = {{QStringLiteral("IDZone"), QStringLiteral("edID"), CatalogueField::Text, 10},
                   {QStringLiteral("Naziv"), QStringLiteral("edName"), CatalogueField::Text, 50}},
        .keyField = QStringLiteral("IDZone"),
        .newEditor = {.objectName = QStringLiteral("frmNewZone"),
                      .caption = QStringLiteral("Nova zona"),
                      .labels = {QStringLiteral("ID zone"), QStringLiteral("Naziv zone")},
                      .okText = QStringLiteral("Dodaj"),
                      .cancelText = QStringLiteral("Otkaži")},
        .editEditor = {.objectName = QStringLiteral("frmEditZone"),
                       .caption = QStringLiteral("Izmena podataka o zoni"),
                       .labels = {QStringLiteral("ID zone"), QStringLiteral("Naziv zone")},
                       .okText = QStringLiteral("U redu"),
                       .cancelText = QStringLiteral("Otkaži")},
        .texts = {.requiredWarning = QStringLiteral("Polja \"ID zone\" and \"Naziv zone\" moraju biti popunjena."),
                  .deleteQuestion = QStringLiteral("Jeste li sigurni da želite da izbrišete odabranu zonu?"),
                  .addError = InputError,
                  .editError = InputError,
                  .deleteError = InputError},
        .inPlaceEditing = true,
    };
}

} // namespace

TfrmZones::TfrmZones(TdmGZ &gz, QWidget *parent)
    : CatalogueWindow(zones(), std::make_unique<ZoneStore>(gz), parent)
{
}

QString zoneAccessPointLinksText(int links)
{
    if (links == 0)
        return QString();
    return QStringLiteral("Sa zonom se brišu i njene veze sa tačkama pristupa (%1).").arg(links);
}

/*
 * Reads the controller catalogue query into a device table, one row per slot, and builds on it the
 * registry transfer and the checks made before writing to all controllers. CatalogueReading
 * reopens or requeries the query for the time of a read and closes it again only if it was closed
 * before. A bad COM port or a database error leaves the target table cleared, with an error text.
 * TransferFromDB2Registry reads into a fresh table, so the caller's table changes only through a
 * save to the registry and a reload from it.
 */
#include "link/devices/ControllersCatalogue.h"

#include "base/SettingsStore.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "link/devices/DeviceTable.h"

#include <QRegularExpression>

namespace {

// Reads the whole catalogue, reopening it to see the current rows, and puts the query
// back in the state it was found in.
class CatalogueReading
{
public:
    explicit CatalogueReading(NamedQuery &q) : m_q(q), m_wasActive(q.isActive())
    {
        if (m_wasActive)
            m_q.requery();
        else
            m_q.open();
    }
    // An already open query is left open, as the caller had it.
    ~CatalogueReading()
    {
        if (!m_wasActive)
            m_q.close();
    }
    CatalogueReading(const CatalogueReading &) = delete;
    CatalogueReading &operator=(const CatalogueReading &) = delete;

    QString text(int row, const QString &field) const
    {
        const int column = m_q.fieldIndex(field);
        // A missing column reads as an empty string, which for ComPort then fails the port check.
        return column < 0 ? QString() : m_q.cell(row, column).toString();
    }

private:
    NamedQuery &m_q;
    const bool m_wasActive;
};

// "COM3" gives 3, "COM12" gives 12.
std::optional<int> comPortNumber(const QString &comPort)
{
    // Case-insensitive, with one or two digits: com3 gives 3, COM0 gives 0, and COM123 and COM 3
    // give nothing.
    static const QRegularExpression com(QStringLiteral("^COM(\\d{1,2})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(comPort);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

} // namespace

CatalogueRead ReadCatalogueDevices(TDeviceTable &table, NamedQuery &qControllers)
{
    CatalogueRead result;
    try {
        const CatalogueReading catalogue(qControllers);
        const int rows = qControllers.rowCount();
        // Rows past the table's slot count are dropped and reported in the warning below.
        const int kept = std::min(rows, int(TDeviceTable::Slots));
        for (int k = 0; k < kept; ++k) {
            const QString id = catalogue.text(k, QStringLiteral("IDKontrolera"));
            const QString name = catalogue.text(k, QStringLiteral("Naziv"));
            const QString comPort = catalogue.text(k, QStringLiteral("ComPort"));
            const std::optional<int> port = comPortNumber(comPort);
            if (!port) {
                // One bad port rejects the whole catalogue, including rows already put.
                table.Clear();
                result.error = QStringLiteral("Kontroler %1 (%2) ima neispravan COM port \"%3\"; očekuje se COM i "
                                              "broj od jedne ili dve cifre, npr. COM3. Tabela uređaja nije "
                                              "promenjena.")
                                   .arg(id, name, comPort);
                return result;
            }
            // The connection type is left empty; the Kompjuter column becomes the computer name
            // that ServerComputers collects.
            table.Put(k, std::make_unique<TDevice>(id, name, catalogue.text(k, QStringLiteral("Tip")), QString(),
                                                   catalogue.text(k, QStringLiteral("Kompjuter")), *port));
        }
        // Count is set only once every kept row is in place.
        table.Count = kept;
        if (rows > kept) {
            result.warning = QStringLiteral("U katalogu je %1 kontrolera, a tabela uređaja prima najviše %2; "
                                            "zadržano je prvih %2.")
                                 .arg(rows)
                                 .arg(TDeviceTable::Slots);
        }
    } catch (const DbError &e) {
        table.Clear();
        result.databaseFailed = true;
        result.error = CatalogueReadErrorText + u' ' + e.text();
    }
    return result;
}

CatalogueTransferResult TransferFromDB2Registry(TDeviceTable &table, NamedQuery &qControllers,
                                                SettingsStore &registry)
{
    CatalogueTransferResult result;
    TDeviceTable fresh;
    const CatalogueRead read = ReadCatalogueDevices(fresh, qControllers);
    if (!read.error.isEmpty()) {
        // A database failure gets the general read text, which drops the driver's detail; a port
        // error keeps its own text.
        result.error = read.databaseFailed ? CatalogueReadErrorText + QStringLiteral(" Tabela uređaja nije promenjena.")
                                           : read.error;
        return result;
    }
    result.warning = read.warning;
    SaveDevicesToRegistry(fresh, registry);
    // The table is loaded back from the registry, so it holds what was stored; saved is true even
    // when that reload reports an error.
    const RegistryLoadResult loaded = LoadDevicesFromRegistry(table, registry);
    result.saved = true;
    if (!loaded.error.isEmpty())
        result.error = loaded.error;
    return result;
}

bool ControllersConfigured(NamedQuery &qControllers, const std::function<void(const QString &)> &error)
{
    const bool wasActive = qControllers.isActive();
    QString problem;
    try {
        qControllers.open();
        if (qControllers.isEmpty())
            problem = NoControllersText;
    } catch (const DbError &) {
        problem = CatalogueReadErrorText;
    }
    // The query is closed again only if it was closed before, also after a failed open.
    if (!wasActive)
        qControllers.close();
    if (!problem.isEmpty())
        error(problem);
    return problem.isEmpty();
}

bool ConfirmWriteToAllControllers(NamedQuery &qControllers, const std::function<void(const QString &)> &error,
                                  const std::function<bool(const QString &)> &question)
{
    // The question is asked only when the catalogue has at least one row.
    return ControllersConfigured(qControllers, error) && question(WriteAllQuestionText);
}

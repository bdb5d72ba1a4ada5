/*
 * Fills device database images with the media IDs the database grants each controller. There are
 * two routes: one statement for all controllers, or the access-list procedure one controller at a
 * time. DBImageFill is the only path into an image: constructing it empties the device's image,
 * add takes rows in database order, and result reports what was left out. LoadAllDBImages collects
 * the distinct controller IDs and lets ReadAllControllersData turn zone rows into per-controller
 * rows, handing each row to every fill of that ID. If that query fails while the connection stays
 * open, it starts over through LoadEachDBImage, which runs LoadDBImage slot by slot; DBImagesLoad
 * gathers the warnings in slot order.
 */
#include "link/devices/DBImage.h"

#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/SqlText.h"
#include "link/devices/DeviceTable.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>
#include <vector>

namespace {

// A long list of bad media IDs is cut short in the message.
constexpr int SkippedShown = 10;

QString controllerName(const TDevice &device)
{
    return QStringLiteral("Kontroler %1 (%2)").arg(device.ID, device.Name);
}

QString notFittedWarning(const TDevice &device, int first, int second)
{
    return QStringLiteral("%1: %2 media ID-jeva nije stalo u memoriju kontrolera "
                          "(prva tabela: %3, druga tabela: %4) i neće biti upisano.")
        .arg(controllerName(device))
        .arg(first + second)
        .arg(first)
        .arg(second);
}

QString skippedWarning(const TDevice &device, const QStringList &skipped)
{
    // With 13 skipped IDs the first 10 are listed and " i još 3" follows; mid also copes with a
    // list shorter than SkippedShown.
    QString list = skipped.mid(0, SkippedShown).join(QStringLiteral(", "));
    if (skipped.size() > SkippedShown)
        list += QStringLiteral(" i još %1").arg(skipped.size() - SkippedShown);
    return QStringLiteral("%1: %2 media ID-jeva nije od 16 heksadecimalnih cifara i neće biti upisano: %3.")
        .arg(controllerName(device))
        .arg(skipped.size())
        .arg(list);
}

bool isMediaId(const QString &text)
{
    // Checked in add before a table is chosen, so a bad ID never uses up a slot of either table.
    if (text.size() != 4 * TDevice::WordsPerSlot)
        return false;
    for (QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

// Controller IDs compare without regard to case, as the database compares them.
QString idKey(const QString &id)
{
    return id.toLower();
}

} // namespace

DBImageFill::DBImageFill(TDevice &device)
    : m_device(device),
      m_first{device.TableBegin(), device.FirstTableSlots()},
      m_second{device.SecondTableStart(), device.SecondTableSlots()}
{
    // The image is emptied here rather than in add, so a device that gets no rows still ends with
    // an all-empty image and no slot status.
    device.DBImage.fill(TDevice::EmptyWord);
    device.SlotStatus.fill(0);
}

void DBImageFill::add(const QString &mediaId, int status)
{
    // Only statuses 1 and 2 name a table; a row with any other status is dropped without a count
    // or a warning.
    if (status != 1 && status != 2)
        return;
    if (!isMediaId(mediaId)) {
        // Named once, though both tables may list it.
        if (!m_skipped.contains(mediaId))
            m_skipped.append(mediaId);
        return;
    }
    Table &table = status == 1 ? m_first : m_second;
    // A full table only counts and names the ID; rows for the other table are still placed.
    if (table.filled >= table.capacity) {
        ++table.notFitted;
        table.notFittedIds.append(mediaId);
        return;
    }
    // Slots are used in arrival order from the table's start: with startIndex 4 and two slots
    // filled, the ID goes to words 12 to 15 and its status to SlotStatus[3].
    const int index = table.startIndex + TDevice::WordsPerSlot * table.filled;
    StoreMediaID(m_device.DBImage, index, mediaId);
    m_device.SlotStatus[size_t(index / TDevice::WordsPerSlot)] = status;
    ++table.filled;
}

DBImageLoad DBImageFill::result() const
{
    DBImageLoad load;
    load.notFittedFirst = m_first.notFitted;
    load.notFittedSecond = m_second.notFitted;
    load.notFitted = m_first.notFittedIds + m_second.notFittedIds;
    load.skipped = m_skipped;
    QStringList lines;
    if (load.notFittedFirst + load.notFittedSecond > 0)
        lines.append(notFittedWarning(m_device, load.notFittedFirst, load.notFittedSecond));
    if (!m_skipped.isEmpty())
        lines.append(skippedWarning(m_device, m_skipped));
    // One line for IDs that did not fit and one for skipped ones, each only when it has something
    // to say.
    load.warning = lines.join(u'\n');
    return load;
}

DBImageLoad LoadDBImage(TDeviceTable &table, int slot, NamedQuery &spPodaciZaKontrolere)
{
    TDevice *device = table.Device(slot);
    // An empty or out-of-range slot gives a default load: not failed, no warning, and no image
    // touched.
    if (!device)
        return {};
    DBImageFill fill(*device);
    // A type without a table gets an emptied image and no query is run.
    if (device->Capacity == 0)
        return fill.result();

    NamedQuery &sp = spPodaciZaKontrolere;
    bool failed = false;
    try {
        // Closed first so the new controller's parameter takes effect on a fresh open, whatever
        // state an earlier call left the shared query in.
        sp.close();
        sp.setParameter(QStringLiteral("idkontrolera"), device->ID);
        sp.open();
        const int idNo = sp.fieldIndex(QStringLiteral("IDNo"));
        const int status = sp.fieldIndex(QStringLiteral("status"));
        // A missing column counts as a failed read, and no row is added.
        failed = idNo < 0 || status < 0;
        for (int row = 0; !failed && row < sp.rowCount(); ++row)
            fill.add(sp.cell(row, idNo).toString(), sp.cell(row, status).toInt());
        sp.close();
    } catch (const DbError &) {
        sp.close();
        failed = true;
    }
    DBImageLoad load = fill.result();
    load.failed = failed;
    return load;
}

namespace {

// Two kinds of rows, the controllers' zones first: (0, controller, status, zone, NULL),
// then every media ID of those zones: (1, NULL, NULL, zone, IDNo), ordered by IDNo as
// the database orders it, so a media ID that reaches a controller through several zones
// comes in adjacent rows.
QString allControllersStatement(const QStringList &controllerIds)
{
    // Each ID is quoted by SqlText and the list fills both %1 markers, since arg replaces every
    // occurrence: once to pick the zones, once to pick their media IDs.
    QStringList quoted;
    for (const QString &id : controllerIds)
        quoted.append(SqlText::quoted(id));
    const QString ids = quoted.join(QStringLiteral(", "));
    return QStringLiteral("SELECT 0 AS Vrsta, kz.idkontrolera, kz.status, kz.IDZone, NULL AS IDNo "
                          "FROM viewDorvZoneKontrolera kz WHERE kz.idkontrolera IN (%1) "
                          "UNION ALL "
                          "SELECT 1, NULL, NULL, zm.IDZone, zm.IDNo FROM viewDorvMediaIDZone zm "
                          "WHERE zm.IDZone IN (SELECT IDZone FROM viewDorvZoneKontrolera WHERE idkontrolera IN (%1)) "
                          "ORDER BY Vrsta, IDNo")
        .arg(ids);
}

// One controller's list of one status, as the zones' rows reach it.
struct ControllerList
{
    // An index into controllerIds and the status of the zone rows that created this list.
    int controller;
    int status;
    // The media ID last handed to row for this list; with empty, it lets a repeat in adjacent rows
    // be dropped.
    QString last;
    bool empty = true;
};

} // namespace

void ReadAllControllersData(DbConnection &connection, const QStringList &controllerIds, const ControllerDataRow &row)
{
    // With no controller nothing is queried, and the connection is not even checked.
    if (controllerIds.isEmpty())
        return;
    if (!connection.isOpen())
        throw DbError(QStringLiteral("The connection is closed"));
    // Keys are lower-cased; a repeated ID keeps the index of its last occurrence, because insert
    // replaces.
    QHash<QString, int> controllerIndex;
    for (int i = 0; i < controllerIds.size(); ++i)
        controllerIndex.insert(idKey(controllerIds[i]), i);
    // Duplicates are the rows the database's DISTINCT would take for one: on SQL Server
    // its text comparison ignores case, on SQLite (the expression's BINARY) it does not.
    const Qt::CaseSensitivity sameText =
        connection.dialect().kind() == SqlDialect::Sqlite ? Qt::CaseSensitive : Qt::CaseInsensitive;

    QSqlQuery q(connection.database());
    // Rows are read once, in order; the duplicate check below depends on that order.
    q.setForwardOnly(true);
    if (!q.exec(connection.dialect().adapt(allControllersStatement(controllerIds))))
        throw DbError(q.lastError().text());
    // lists holds one entry per (controller, status) pair; listOf finds an entry by that pair, and
    // listsOfZone gives the entries each zone feeds.
    std::vector<ControllerList> lists;
    QHash<QString, std::vector<int>> listsOfZone;
    QHash<std::pair<int, int>, int> listOf;
    while (q.next()) {
        const QString zone = idKey(q.value(3).toString());
        if (q.value(0).toInt() == 0) {
            const auto controller = controllerIndex.constFind(idKey(q.value(1).toString()));
            // A zone row for a controller that is not listed, as the lower-cased key sees it, is
            // dropped.
            if (controller == controllerIndex.constEnd())
                continue;
            const int status = q.value(2).toInt();
            const auto key = std::make_pair(controller.value(), status);
            auto list = listOf.find(key);
            if (list == listOf.end()) {
                list = listOf.insert(key, int(lists.size()));
                lists.push_back({controller.value(), status, {}});
            }
            // A controller that reaches the zone twice with one status adds the same list twice;
            // the last-ID check below still passes each media ID once.
            listsOfZone[zone].push_back(list.value());
            continue;
        }
        const auto reached = listsOfZone.constFind(zone);
        // Media rows of zones that no listed controller reached are skipped.
        if (reached == listsOfZone.constEnd())
            continue;
        const QString mediaId = q.value(4).toString();
        for (int index : reached.value()) {
            ControllerList &list = lists[size_t(index)];
            // Example: media ID X in zones A and B, both opened by controller 0 with status 1,
            // gives two adjacent rows; the first calls row(0, X, 1), and the second finds X as
            // last and is skipped.
            if (!list.empty && list.last.compare(mediaId, sameText) == 0)
                continue;
            list.last = mediaId;
            list.empty = false;
            row(list.controller, mediaId, list.status);
        }
    }
    // An error met while stepping through rows ends next() and is thrown here, after the earlier
    // rows were already handed to row.
    if (q.lastError().isValid())
        throw DbError(q.lastError().text());
}

DBImagesLoad LoadAllDBImages(TDeviceTable &table, DbConnection &connection)
{
    // Every device starts from an empty image; those with a table wait for their rows.
    // Several slots may hold the same controller: each gets its rows.
    std::vector<std::unique_ptr<DBImageFill>> fills(TDeviceTable::Slots);
    // idIndex maps a lower-cased ID to its position in ids, which keeps the first spelling seen;
    // fillsOfId lists, for each position, the fills of every slot holding that controller.
    QHash<QString, int> idIndex;
    QStringList ids;
    std::vector<std::vector<DBImageFill *>> fillsOfId;
    for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
        TDevice *device = table.Device(slot);
        if (!device)
            continue;
        fills[size_t(slot)] = std::make_unique<DBImageFill>(*device);
        // A device without a table keeps its emptied image and is never asked for.
        if (device->Capacity == 0)
            continue;
        auto index = idIndex.find(idKey(device->ID));
        if (index == idIndex.end()) {
            index = idIndex.insert(idKey(device->ID), int(ids.size()));
            ids.append(device->ID);
            fillsOfId.emplace_back();
        }
        fillsOfId[size_t(index.value())].push_back(fills[size_t(slot)].get());
    }

    DBImagesLoad result;
    try {
        // controller is a position in ids, so it picks the fills directly.
        ReadAllControllersData(connection, ids, [&](int controller, const QString &mediaId, int status) {
            for (DBImageFill *fill : fillsOfId[size_t(controller)])
                fill->add(mediaId, status);
        });
    } catch (const DbError &e) {
        // With the connection closed the load ends with the error text; each image keeps whatever
        // rows it received before the error.
        if (!connection.isOpen()) {
            result.error = DBImagesReadErrorText;
            return result;
        }
        // A database made before the companion views has the access-list procedure
        // only: it gives the same rows, one controller at a time.
        qWarning("Access lists read one controller at a time: %s", qPrintable(e.text()));
        // The fallback starts over: LoadDBImage empties each image again, so rows taken in before
        // the failure are discarded.
        return LoadEachDBImage(table, connection);
    }
    for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
        if (!fills[size_t(slot)])
            continue;
        // Results are collected in slot order, so the warnings follow the slots rather than the
        // order in which rows arrived.
        result.addLeftOut(slot, fills[size_t(slot)]->result());
    }
    return result;
}

void DBImagesLoad::addLeftOut(int slot, const DBImageLoad &load)
{
    // A slot with only skipped IDs gets a warning but no notFitted entry; a not-fitted ID always
    // brings a warning line as well, from DBImageFill::result.
    if (!load.warning.isEmpty()) {
        warnings.append(load.warning);
        leftOut.insert(slot, load.warning);
    }
    if (!load.notFitted.isEmpty())
        notFitted.insert(slot, load.notFitted);
}

DBImagesLoad LoadEachDBImage(TDeviceTable &table, DbConnection &connection)
{
    // One query object serves every slot; LoadDBImage closes it before each use.
    NamedQuery sp(QStringLiteral("spPodaciZaKontrolere"), &connection);
    sp.setText(SqlDialect::controllerDataCall());
    DBImagesLoad result;
    for (int slot = 0; slot < TDeviceTable::Slots; ++slot) {
        const DBImageLoad load = LoadDBImage(table, slot, sp);
        // The first failing slot stops the load, and later slots are not read.
        if (load.failed) {
            result.error = DBImagesReadErrorText;
            return result;
        }
        result.addLeftOut(slot, load);
    }
    return result;
}

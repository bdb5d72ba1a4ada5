/*
 * Checks the access report against three other views of the same grants: the database images
 * LoadAllDBImages builds for the controllers, the lists ReadAllControllersData reports, and the
 * report itself read per door, per person and all at once. Each data row carries a Fixture, a
 * function that fills a fresh TempDatabase, either with generated demo data or with the hand-made
 * rules() set, whose links with missing ends must yield no rows. field() finds a column by its
 * field name in a scope's column list. writtenPerDoor() and expectedLists() turn door reports into
 * sets of written media IDs keyed by controller and table, with IDs lower-cased in keys and media
 * IDs upper-cased, so case differences never count as mismatches.
 */
#include "db/AccessReport.h"
#include "db/ConnectionString.h"
#include "db/schema/DemoData.h"
#include "db/uDMGZ.h"
#include "link/devices/DBImage.h"
#include "link/devices/DeviceTable.h"
#include "tests/support/TempDatabase.h"

#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>

using AccessReport::Scope;
using Fixture = std::function<void(TempDatabase &)>;
// Registers the function type so QTest data rows can carry it and QFETCH can read it back.
Q_DECLARE_METATYPE(Fixture)

namespace {

// Returns a fixture rather than filling at once, so each test run fills its own new TempDatabase;
// the options are captured by copy.
Fixture demo(int persons, int controllers = 0, bool spread = false)
{
    return [=](TempDatabase &db) {
        DemoOptions options;
        options.persons = persons;
        options.controllers = controllers;
        options.spreadZones = spread;
        DemoData::fill(db.db(), options);
    };
}

// Each link kind once, and links with a missing end. Zone Z1 is opened by T1, which
// contact 1 of controller 5 serves (first table); T2 is served only by a contact of a
// controller that does not exist, T3 by a contact with a table the memory lacks, TX is
// no access point; zone ZX does not exist, nor group GX, nor person P9.
void rules(TempDatabase &db)
{
    db.exec("INSERT INTO Sektor VALUES ('S1', 'Uprava', '', 'MB', 0)");
    db.exec("INSERT INTO Zaposleni VALUES ('P1', 'Ilić', 'Nikola', 'S1', NULL, ''),"
            " ('P2', 'Đurić', 'Ana', 'S1', NULL, '12AB'), ('P3', 'Cvetić', 'Žika', 'S1', NULL, ''),"
            " ('P4', 'Babić', 'Ljilja', 'S1', NULL, ''), ('P5', 'Perić', 'Ivo', 'S1', NULL, ''),"
            " ('P6', 'Kostić', 'Mara', 'XX', NULL, ''), ('P7', 'Zonić', 'Zoran', 'S1', NULL, ''),"
            " ('P8', 'Grupić', 'Goran', 'S1', NULL, '')");
    // Key 5500000000000001 is given to P5 and later, in 2022, to P6, so the later holder has it;
    // P4 has two keys; P9 has a key but no row in Zaposleni; P2's key also has a PIN-bearing form.
    db.exec("INSERT INTO Zaposleni_IDMemorija VALUES ('1100000000000001', 'P1', '2020-01-01 08:00:00', ''),"
            " ('2200000000000001', 'P2', '2020-01-01 08:00:00', '2212AB0000000001'),"
            " ('3300000000000001', 'P3', '2020-01-01 08:00:00', ''),"
            " ('4400000000000001', 'P4', '2020-01-01 08:00:00', ''),"
            " ('4400000000000002', 'P4', '2021-01-01 08:00:00', ''),"
            " ('5500000000000001', 'P5', '2020-01-01 08:00:00', ''),"
            " ('5500000000000001', 'P6', '2022-01-01 08:00:00', ''),"
            " ('7700000000000001', 'P7', '2020-01-01 08:00:00', ''),"
            " ('8800000000000001', 'P8', '2020-01-01 08:00:00', ''),"
            " ('9900000000000001', 'P9', '2020-01-01 08:00:00', '')");
    db.exec("INSERT INTO tblDorvGrupe VALUES ('G1', 'Smena A')");
    db.exec("INSERT INTO tblDorvZone VALUES ('Z1', 'Ulaz'), ('Z2', 'Hala')");
    db.exec("INSERT INTO tblDorvTackePristupa VALUES ('T1', 'Kapija'), ('T2', 'Vrata'), ('T3', 'Rampa')");
    // Row 4 puts T1 in zone ZX, which does not exist, and row 5 puts TX, which is no access point,
    // in Z1.
    db.exec("INSERT INTO tblDorvZone_TackePristupa VALUES (1, 'Z1', 'T1', 1), (2, 'Z2', 'T2', 1), (3, 'Z1', 'T3', 1),"
            " (4, 'ZX', 'T1', 1), (5, 'Z1', 'TX', 1)");
    db.exec("INSERT INTO tblDorvVremenskiIntervali VALUES ('1', '00:00', '23:59', 0, 0)");
    db.exec("INSERT INTO tblDorvKontroleri VALUES ('5', 'Ulaz', 'TK71', '', 'PC', 'COM1')");
    // Contact 2 belongs to controller 99, which is not in tblDorvKontroleri; contact 4 on table 2
    // serves only TX.
    db.exec("INSERT INTO tblDorvKontakti (IDKontakta, idkontrolera, RBTouchKontakta, MerodavnaTabela) VALUES"
            " (1, '5', '1', 1), (2, '99', '1', 1), (3, '5', '2', 3), (4, '5', '3', 2)");
    db.exec("INSERT INTO tblDorvKontaktiKontrolera_TackePristupa VALUES (1, 'T1'), (2, 'T2'), (3, 'T3'), (4, 'TX')");
    // The fourth value is the interval and the fifth the PIN mode: P2 gets mode 2, P3 mode 1, P6
    // interval 2, which does not exist; P1 also reaches Z2, whose only door T2 has no existing
    // controller.
    db.exec("INSERT INTO tblDorvOsobe_Zone VALUES (1, 'P1', 'Z1', 1, 0), (2, 'P2', 'Z1', 1, 2), (3, 'P3', 'Z1', 1, 1),"
            " (4, 'P4', 'Z1', 1, 0), (5, 'P5', 'Z1', 1, 0), (6, 'P6', 'Z1', 2, 0), (7, 'P7', 'ZX', 1, 0),"
            " (8, 'P9', 'Z1', 1, 0), (9, 'P1', 'Z2', 1, 0)");
    db.exec("INSERT INTO tblDorvOsobe_Grupe VALUES (1, 'P1', 'G1', 1), (2, 'P8', 'GX', 1)");
    db.exec("INSERT INTO tblDorvGrupe_Zone VALUES (1, 'G1', 'Z1', 1, 0), (2, 'GX', 'Z1', 1, 0)");
}

// Gives the index of the column whose field is name in the scope's column list, or -1 if the scope
// has no such column.
int field(Scope scope, const QString &name)
{
    const QList<AccessReport::Column> columns = AccessReport::columns(scope);
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].field == name)
            return c;
    }
    return -1;
}

// TempDatabase::rows joins the columns of each row with '|', so the first section is the first
// selected column.
QStringList ids(TempDatabase &db, const QString &sql)
{
    QStringList out;
    for (const QString &row : db.rows(sql))
        out.append(row.section('|', 0, 0));
    return out;
}

// The media IDs written for each door, upper case, from the report of that door.
QHash<QString, QSet<QString>> writtenPerDoor(TempDatabase &db)
{
    QHash<QString, QSet<QString>> out;
    // Indexes the written-ID column once, since every row of a door report shares the same layout.
    const int written = field(Scope::Door, AccessReport::WrittenField);
    for (const QString &door : ids(db, "SELECT IDTackePristupa FROM tblDorvTackePristupa")) {
        // Looks the set up by lower-cased door ID; operator[] makes an empty set even for a door
        // with no written IDs, so every door has an entry.
        QSet<QString> &set = out[door.toLower()];
        for (const QStringList &row : AccessReport::read(db.db(), Scope::Door, door).rows) {
            // Rows with nothing written, such as PIN mode without a PIN form, add no ID.
            if (!row[written].isEmpty())
                set.insert(row[written].toUpper());
        }
    }
    return out;
}

// (controller, table) -> what the report says its list holds: the written media IDs of
// every door its contacts of that table serve.
QHash<QString, QSet<QString>> expectedLists(TempDatabase &db)
{
    // Door reports are read once and reused for every contact that serves the door.
    const QHash<QString, QSet<QString>> perDoor = writtenPerDoor(db);
    QHash<QString, QSet<QString>> out;
    for (const QString &row : db.rows("SELECT k.idkontrolera, k.MerodavnaTabela, kt.IDTackePristupa "
                                      "FROM tblDorvKontakti k JOIN tblDorvKontaktiKontrolera_TackePristupa kt "
                                      "ON kt.IDKontakta = k.IDKontakta")) {
        const QStringList f = row.split('|');
        // Key is controller/table, e.g. contact 1 of controller 5 on table 1 serving T1 adds T1's
        // IDs to "5/1"; several contacts of one controller and table unite into one set.
        out[f[0].toLower() + '/' + f[1]].unite(perDoor.value(f[2].toLower()));
    }
    return out;
}

} // namespace

class TestAccessReport : public QObject
{
    Q_OBJECT

private slots:
    // What the database images of the controllers hold is what the report says their
    // doors grant, table by table.
    void agreesWithDatabaseImages_data()
    {
        QTest::addColumn<Fixture>("fixture");
        QTest::newRow("demo") << demo(60);
        QTest::newRow("demo, 100 persons") << demo(100);
    }

    void agreesWithDatabaseImages()
    {
        QFETCH(Fixture, fixture);
        TempDatabase db;
        fixture(db);
        TdmGZ gz;
        gz.connectTo(ConnectionString::forSqliteFile(db.fileName()));
        TDeviceTable table;
        int slot = 0;
        for (const QString &row : db.rows("SELECT IDKontrolera, Naziv, Tip FROM tblDorvKontroleri")) {
            const QStringList f = row.split('|');
            // Slots are numbered in query order; slot is also the count used by the check loop
            // below.
            table.Put(slot++, std::make_unique<TDevice>(f[0], f[1], f[2], "", "PC", 1));
        }
        const DBImagesLoad load = LoadAllDBImages(table, *gz.connMain);
        // An error or any warning fails the test, with the text of both as the message.
        QVERIFY2(load.error.isEmpty() && load.warnings.isEmpty(), qPrintable(load.error + load.warnings.join('\n')));

        const QHash<QString, QSet<QString>> expected = expectedLists(db);
        int compared = 0;
        for (int s = 0; s < slot; ++s) {
            const TDevice &device = *table.Device(s);
            // Controllers with no table memory hold nothing to compare.
            if (device.Capacity == 0)
                continue;
            // Table numbers 1 and 2 match the MerodavnaTabela part of the expected keys.
            for (int status : {1, 2}) {
                QSet<QString> held;
                // TableBegin and TableEnd are in words; dividing by WordsPerSlot gives the slot
                // indices whose SlotStatus says which table each slot belongs to.
                for (int i = device.TableBegin() / TDevice::WordsPerSlot; i < device.TableEnd() / TDevice::WordsPerSlot; ++i) {
                    if (device.SlotStatus[size_t(i)] == status)
                        held.insert(FormatSlot(device.DBImage, i));
                }
                const QSet<QString> want = expected.value(device.ID.toLower() + '/' + QString::number(status));
                QCOMPARE(held, want);
                compared += int(want.size());
            }
        }
        // Guards against passing only because every set was empty.
        QVERIFY(compared > 0);
    }

    // The same against the access lists themselves (before they are fitted into the
    // tables), for layouts whose lists overflow the tables and controllers without one.
    void agreesWithAccessLists_data()
    {
        QTest::addColumn<Fixture>("fixture");
        QTest::newRow("demo access points, 40 TK71") << demo(400, 40);
        QTest::newRow("spread zones, 30 TK71") << demo(900, 30, true);
    }

    void agreesWithAccessLists()
    {
        QFETCH(Fixture, fixture);
        TempDatabase db;
        fixture(db);
        TdmGZ gz;
        gz.connectTo(ConnectionString::forSqliteFile(db.fileName()));
        const QStringList controllers = ids(db, "SELECT IDKontrolera FROM tblDorvKontroleri");
        QHash<QString, QSet<QString>> lists;
        // The callback gives the controller as an index into the list passed in, so the same list
        // turns it back into an ID for the key.
        ReadAllControllersData(*gz.connMain, controllers, [&](int controller, const QString &mediaId, int status) {
            lists[controllers[controller].toLower() + '/' + QString::number(status)].insert(mediaId.toUpper());
        });
        QHash<QString, QSet<QString>> expected = expectedLists(db);
        // The callback only reports IDs, so a controller and table whose doors grant nothing never
        // forms a key in lists; empty expected sets are dropped to match.
        expected.removeIf([](const auto &entry) { return entry.value().isEmpty(); });
        QCOMPARE(lists, expected);
    }

    // Per door, per person and everything at once give the same grants.
    void threeWaysAgree()
    {
        TempDatabase db;
        demo(120)(db);
        const AccessReport::Table all = AccessReport::read(db.db(), Scope::All);
        QVERIFY(!all.rows.isEmpty());
        const int door = field(Scope::All, AccessReport::DoorField);
        const int person = field(Scope::All, "IDZaposlenog");
        // The key joins door, person and the remaining report fields, so a grant matches only if
        // every compared field agrees.
        const auto key = [](const QString &door, const QString &person, const QStringList &rest) {
            return QStringList{door, person}.join('|') + '|' + rest.join('|');
        };
        const auto restOf = [](Scope scope, const QStringList &row) {
            QStringList rest;
            for (const char *f : {"Kako", "Zona", "Pristup", "VremenskiInterval", "IDNo", "UpisaniIDNo"})
                rest.append(row[field(scope, f)]);
            return rest;
        };
        QStringList fromAll, byDoor, byPerson;
        for (const QStringList &row : all.rows)
            fromAll.append(key(row[door], row[person], restOf(Scope::All, row)));
        for (const QString &d : ids(db, "SELECT IDTackePristupa FROM tblDorvTackePristupa")) {
            for (const QStringList &row : AccessReport::read(db.db(), Scope::Door, d).rows)
                byDoor.append(key(d, row[field(Scope::Door, "IDZaposlenog")], restOf(Scope::Door, row)));
        }
        for (const QString &p : ids(db, "SELECT IDZaposlenog FROM Zaposleni")) {
            for (const QStringList &row : AccessReport::read(db.db(), Scope::Person, p).rows)
                byPerson.append(key(row[field(Scope::Person, AccessReport::DoorField)], p, restOf(Scope::Person, row)));
        }
        // The scopes may list rows in different orders; sorting leaves only the contents to
        // compare, duplicates included.
        fromAll.sort();
        byDoor.sort();
        byPerson.sort();
        QCOMPARE(byDoor, fromAll);
        QCOMPARE(byPerson, fromAll);
    }

    // How each person reaches each door, and what is written for it.
    void grants_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("door");
        QTest::addColumn<QStringList>("rows"); // Kako | Pristup | IDNo | UpisaniIDNo

        QTest::newRow("directly and through a group") << "P1" << "T1"
            << QStringList{"direktno|0 - bez PIN koda|1100000000000001|1100000000000001",
                           "preko grupe Smena A|0 - bez PIN koda|1100000000000001|1100000000000001"};
        // Mode 2 gives two rows for the one key: one writes the plain media ID and one its
        // PIN-bearing form.
        QTest::newRow("both forms") << "P2" << "T1"
            << QStringList{"direktno|2 - i sa i bez PIN koda|2200000000000001|2200000000000001",
                           "direktno|2 - i sa i bez PIN koda|2200000000000001|2212AB0000000001"};
        QTest::newRow("PIN mode without a PIN form") << "P3" << "T1"
            << QStringList{"direktno|1 - sa PIN kodom|3300000000000001|"};
        QTest::newRow("two active keys") << "P4" << "T1"
            << QStringList{"direktno|0 - bez PIN koda|4400000000000001|4400000000000001",
                           "direktno|0 - bez PIN koda|4400000000000002|4400000000000002"};
        // P5 keeps the grant, but the key now belongs to P6, so neither ID column has a value.
        QTest::newRow("key handed on") << "P5" << "T1" << QStringList{"direktno|0 - bez PIN koda||"};
        // P6's department XX does not exist, yet the grant is still reported.
        QTest::newRow("new holder, no department") << "P6" << "T1"
            << QStringList{"direktno|0 - bez PIN koda|5500000000000001|5500000000000001"};
        QTest::newRow("zone does not exist") << "P7" << "T1" << QStringList{};
        QTest::newRow("group does not exist") << "P8" << "T1" << QStringList{};
        QTest::newRow("person does not exist") << "P9" << "T1" << QStringList{};
        // P1 reaches T2 through Z2, but the only contact serving T2 belongs to controller 99,
        // which does not exist.
        QTest::newRow("controller does not exist") << "P1" << "T2" << QStringList{};
        QTest::newRow("table the memory lacks") << "P1" << "T3" << QStringList{};
        QTest::newRow("access point does not exist") << "P1" << "TX" << QStringList{};
    }

    void grants()
    {
        QFETCH(QString, person);
        QFETCH(QString, door);
        QFETCH(QStringList, rows);
        TempDatabase db;
        rules(db);
        QStringList got;
        // Reads the person's report and keeps only rows for the one door; the result is sorted to
        // match the sorted expected lists.
        for (const QStringList &row : AccessReport::read(db.db(), Scope::Person, person).rows) {
            if (row[field(Scope::Person, AccessReport::DoorField)] != door)
                continue;
            QStringList f;
            for (const char *name : {"Kako", "Pristup", "IDNo", "UpisaniIDNo"})
                f.append(row[field(Scope::Person, name)]);
            got.append(f.join('|'));
        }
        got.sort();
        QCOMPARE(got, rows);
    }

    void rowsOfADoor()
    {
        TempDatabase db;
        rules(db);
        // Asks for "t1" in lower case, while the stored ID is "T1".
        const AccessReport::Table t = AccessReport::read(db.db(), Scope::Door, "t1");
        QCOMPARE(t.captions.first(), QString("ID osobe"));
        // Sorted by surname; the link's interval, the person's department.
        QCOMPARE(t.rows.first().mid(0, 8), (QStringList{"P4", "Babić", "Ljilja", "Uprava", "direktno", "Ulaz",
                                                        "0 - bez PIN koda", "1 (00:00-23:59)"}));
        const auto p6it = std::find_if(t.rows.cbegin(), t.rows.cend(), [](const QStringList &r) { return r[0] == "P6"; });
        QVERIFY(p6it != t.rows.cend());
        const QStringList p6 = *p6it;
        // With department XX missing, the department column is empty rather than the row being
        // dropped.
        QCOMPARE(p6.mid(0, 4), (QStringList{"P6", "Kostić", "Mara", ""}));
        // An interval that does not exist shows the link's number.
        QCOMPARE(p6[7], QString("2"));
        // The text names the controller, its ID and type, then the contact and its table; a door
        // with no existing controller gives an empty string.
        QCOMPARE(AccessReport::ServingContacts::read(db.db()).of("T1"), QString("Ulaz (5, TK71): kontakt 1 (tabela 1)"));
        QCOMPARE(AccessReport::ServingContacts::read(db.db()).of("T2"), QString());
        QCOMPARE(AccessReport::doorTitle(db.db(), "T1"), std::optional<QString>("Kapija (T1)"));
        QCOMPARE(AccessReport::personTitle(db.db(), "P2"), std::optional<QString>("Đurić Ana (P2)"));
        // Unknown IDs give nullopt rather than an empty title.
        QCOMPARE(AccessReport::doorTitle(db.db(), "T9"), std::nullopt);
        QCOMPARE(AccessReport::personTitle(db.db(), "P9"), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestAccessReport)
#include "tst_accessreport.moc"

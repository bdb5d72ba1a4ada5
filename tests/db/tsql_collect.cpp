// Writes every T-SQL statement the program can send, one batch each, for the parser
// check: the texts of the named queries of the three data modules, and every statement
// recorded while the statement builders and database routines run on an embedded demo
// database with placeholder values. Parameters become N'1'.
//
//     tsql_collect OUTPUT.sql [--broken]     (--broken adds a statement no parser takes)

#include "admin/LinkStatements.h"
#include "db/AuditQuery.h"
#include "db/ConfirmedImages.h"
#include "controllers/ControllerRecords.h"
#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "db/LinkNumbering.h"
#include "db/NamedQuery.h"
#include "db/OrphanLinks.h"
#include "db/PinCode.h"
#include "db/Schema.h"
#include "db/SchemaCheck.h"
#include "db/SqlDialect.h"
#include "db/StatementTrace.h"
#include "db/schema/DemoData.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "db/uDMProperties.h"
#include "link/devices/DBImage.h"

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QStringList g_statements;

void keep(const QString &tsql)
{
    // Named parameters (":IDZaposlenog") and bound positions ("?") as a text value.
    static const QRegularExpression parameter(QStringLiteral("(?<![:\\w]):\\w+|\\?"));
    QString s = tsql.trimmed();
    s.replace(parameter, QStringLiteral("N'1'"));
    if (!s.isEmpty() && !g_statements.contains(s))
        g_statements.append(s);
}

// A step that fails on the demo data (a key already there) has still sent its statement.
void attempt(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tsql_collect: (ignored) %s\n", e.what());
    }
}

void collect(const QString &file)
{
    DemoData::createFile(file, DemoOptions{});
    const QString cs = ConnectionString::forSqliteFile(file);
    TdmMain main;
    TdmGZ gz;
    TdmProperties properties;
    QList<DataModule *> modules{&main, &gz, &properties};
    for (DataModule *dm : modules)
        for (NamedQuery *q : dm->findChildren<NamedQuery *>())
            keep(q->text());

    StatementTrace::setSink(keep);
    for (DataModule *dm : modules) {
        dm->connectTo(cs);
        for (NamedQuery *q : dm->findChildren<NamedQuery *>()) {
            if (q == gz.qAction)
                continue;
            for (const QString &p : q->parameterNames())
                q->setParameter(p, QStringLiteral("1"));
            attempt([q] { q->open(); });
        }
    }
    // Rows written back through the editable queries.
    attempt([&] {
        gz.qGroups->open();
        gz.qGroups->insert();
        gz.qGroups->setValue(QStringLiteral("IDGrupe"), QStringLiteral("TSQL"));
        gz.qGroups->setValue(QStringLiteral("Naziv"), QStringLiteral("Đ"));
        gz.qGroups->post();
        gz.qGroups->edit();
        gz.qGroups->setValue(QStringLiteral("Naziv"), QStringLiteral("Ž"));
        gz.qGroups->post();
        gz.qGroups->remove();
    });
    attempt([&] {
        main.qPersons->open();
        main.qPersons->asBytes(QStringLiteral("Fotografija"));
        main.qPersons->edit();
        main.qPersons->setValue(QStringLiteral("Ime"), QStringLiteral("Ćira"));
        main.qPersons->post();
    });
    // The link tables: numbering, inserts, access modes, deletes.
    for (const LinkTable *link : {&LinkTables::PersonGroup, &LinkTables::PersonZone, &LinkTables::GroupZone}) {
        attempt([&] { insertLinks(gz, *link, {{QStringLiteral("1"), QStringLiteral("1")}}, 1); });
        if (link->hasMode)
            keep(modeUpdateStatement(*link, 2, QStringLiteral("1"), QStringLiteral("1")));
        keep(deleteStatement(*link, link->firstColumn, QStringLiteral("1"), link->secondColumn, QStringLiteral("1")));
    }
    keep(LinkNumbering::maxIdStatement(QStringLiteral("tblDorvZone_TackePristupa")));
    // Controllers and their contacts.
    attempt([&] {
        gz.qControllers->open();
        gz.qControllers->insert();
        gz.qControllers->setValue(QStringLiteral("IDKontrolera"), QStringLiteral("99"));
        gz.qControllers->setValue(QStringLiteral("Naziv"), QStringLiteral("Kapija"));
        gz.qControllers->setValue(QStringLiteral("Tip"), QStringLiteral("TK71D"));
        gz.qControllers->setValue(QStringLiteral("Kompjuter"), QStringLiteral("localhost"));
        gz.qControllers->setValue(QStringLiteral("ComPort"), QStringLiteral("COM1"));
        SaveController(gz, QString());
    });
    attempt([&] { LinkContact(gz, 1, QStringLiteral("1")); });
    attempt([&] { UnlinkContact(gz, 1); });
    attempt([&] { DeleteController(gz); });
    // PINs and the look-up by media ID.
    attempt([&] { SavePinCode(gz, QStringLiteral("1"), QStringLiteral("1A2B"), true, true); });
    attempt([&] { FindPersonByMediaID(gz, QStringLiteral("0000000000000001")); });
    // The access lists of the controllers.
    attempt([&] { ReadAllControllersData(*gz.connMain, {QStringLiteral("1"), QStringLiteral("2")}, [](int, const QString &, int) {}); });
    keep(SqlDialect::controllerDataCall());
    // What the controllers confirmed: a whole table (more rows than one statement) and a load.
    attempt([&] {
        QMap<int, quint16> words;
        for (int i = 0; i < 1008; ++i)
            words.insert(i, quint16(i));
        StoreConfirmedWords(*gz.connMain, QStringLiteral("1"), words);
    });
    attempt([&] { LoadConfirmedImages(*gz.connMain); });
    // The check of a SQL Server database.
    for (const OrphanLinks::Rule &r : OrphanLinks::rules()) {
        keep(OrphanLinks::findStatement(r));
        keep(OrphanLinks::removeStatement(r));
    }
    for (const QString &s : SchemaCheck::catalogStatements(SchemaCheck::Expected::fromScript(Schema::sqliteScript())))
        keep(s);
    // The audit window's statements, every filter at once, as SQL Server gets them.
    const SqlDialect server(SqlDialect::SqlServer);
    const AuditQuery::Filter every{QDate(2024, 1, 1), QDate(2024, 12, 31), QStringLiteral("operater"),
                                   QStringLiteral("Izmena"), QStringLiteral("P1")};
    keep(AuditQuery::selectText(server, every, 2000));
    keep(AuditQuery::countText(server, every));
    keep(AuditQuery::usersText());
    StatementTrace::setSink({});
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("usage: tsql_collect OUTPUT.sql [--broken]\n", stderr);
        return 2;
    }
    QTemporaryDir dir;
    try {
        collect(dir.filePath(QStringLiteral("demo.sqlite")));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tsql_collect: %s\n", e.what());
        return 1;
    }
    if (args.contains(QStringLiteral("--broken")))
        g_statements.append(QStringLiteral("SELECT IDGrupe FROM WHERE tblDorvGrupe"));
    QFile out(args.first());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "tsql_collect: cannot write %s\n", qPrintable(args.first()));
        return 1;
    }
    for (const QString &s : g_statements)
        out.write((s + QStringLiteral("\nGO\n")).toUtf8());
    std::printf("%lld statements\n", static_cast<long long>(g_statements.size()));
    return 0;
}

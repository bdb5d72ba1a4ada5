/*
 * Checks the database once its connections are open. For a non-SQLite connection it only warns
 * about text collation. For an SQLite file whose schema version is below the program's, it asks
 * the operator and upgrades the file. All connections are closed for the upgrade and reopened
 * afterwards.
 */
#include "app/DatabaseOnConnect.h"

#include "db/ConnectionString.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/SchemaCheck.h"
#include "db/SchemaUpgrade.h"
#include "widgets/MessageBoxes.h"

namespace {

// The operator's No leaves the connections open and the file untouched.
void offerUpgrade(QWidget *parent, const QList<DbConnection *> &connections, const QString &fileName, int version)
{
    const QString question =
        QStringLiteral("Baza podataka %1 je napravljena starijom verzijom programa (verzija šeme %2, program koristi %3).\n\n"
                       "Da li želite da je dovedete na tekuću verziju? Pre izmena se pravi kopija datoteke (%1.pre-upgrade).")
            .arg(fileName)
            .arg(version)
            .arg(SchemaUpgrade::currentVersion());
    if (!MessageBoxes::question(parent, question))
        return;
    // Every connection is closed before the file is rewritten, not only the first.
    for (DbConnection *c : connections)
        c->close();
    try {
        const SchemaUpgrade::Result r = SchemaUpgrade::upgradeSqliteFile(fileName);
        QString text = QStringLiteral("Baza podataka je dovedena na tekuću verziju.");
        // Link rows removed by the upgrade are listed one per line.
        if (!r.removedOrphans.isEmpty())
            text += QStringLiteral("\n\nUklonjene su veze bez para:\n") + r.removedOrphans.join(QLatin1Char('\n'));
        MessageBoxes::information(parent, text);
    } catch (const DbError &e) {
        MessageBoxes::error(parent, QStringLiteral("Baza podataka nije dovedena na tekuću verziju; ostala je kakva je bila.\n\n")
                                        + e.text());
    }
    // Reopening runs whether the upgrade succeeded or failed; a failure to reopen only warns.
    try {
        for (DbConnection *c : connections)
            c->open();
    } catch (const DbError &e) {
        MessageBoxes::warning(parent, QStringLiteral("Nije uspostavljena konekcija sa bazom podataka.\n\n") + e.text());
    }
}

} // namespace

void checkDatabaseOnConnect(QWidget *parent, const QList<DbConnection *> &connections)
{
    // Nothing is checked without connections or when the first one is closed; only the first
    // connection is inspected.
    if (connections.isEmpty() || !connections.first()->isOpen())
        return;
    DbConnection *first = connections.first();
    const ConnectionSettings settings = ConnectionString::parse(first->connectionString());
    // A non-SQLite database gets no upgrade offer, only the collation warning when one is
    // returned.
    if (settings.kind != ConnectionSettings::Sqlite) {
        const QString warning = SchemaCheck::collationWarning(first->database());
        if (!warning.isEmpty())
            MessageBoxes::warning(parent, warning);
        return;
    }
    int version = 0;
    try {
        version = SchemaUpgrade::version(first->database());
    } catch (const DbError &) {
        return; // the lists report an unreadable database in their own words
    }
    // A version equal to or above the current one needs nothing.
    if (version < SchemaUpgrade::currentVersion())
        offerUpgrade(parent, connections, settings.fileName, version);
}

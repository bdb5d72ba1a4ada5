/*
 * Tests that parse stored ADO-style connection strings into settings, turn them into ODBC strings
 * per platform, and open connections through DbConnection. The data-driven rows compare whole ODBC
 * strings for a given operating system and list of installed drivers. Loopback fakes for the TDS
 * server and the instance browser record what a login or a lookup carried, so the tests can check
 * the texts and the time bounds. The SQLite cases check that a missing file is never created by
 * open, while the built-in database is created once and then kept. DbConnection::setBrowserPort is
 * static, so every test that changes it sets 1434 again before it ends.
 */
#include "db/BuiltInDatabase.h"
#include "db/ConnectionString.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "tests/support/FakeSqlBrowser.h"
#include "tests/support/FakeTdsServer.h"
#include "tests/support/TempDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

// QTest::addColumn and QFETCH need a registered metatype, so this declaration is what lets the
// enum be a column.
Q_DECLARE_METATYPE(OdbcPlatform::Os)

class TestConnectionString : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a platform, its installed drivers, a stored string and the exact ODBC string
    // that must come out. Key order and the final ";" are part of what is compared.
    void odbcForm_data()
    {
        QTest::addColumn<OdbcPlatform::Os>("os");
        QTest::addColumn<QStringList>("drivers");
        QTest::addColumn<QString>("ado");
        QTest::addColumn<QString>("odbc");
        // %1 takes the Data Source and %2 the password, so each login row varies only these two.
        const QString login = "Provider=SQLOLEDB.1;Data Source=%1;Initial Catalog=Dorv;User ID=brenmark;"
                              "Password=%2;Persist Security Info=True";
        // The SSPI template has no user or password, and the expected ODBC forms carry
        // Trusted_Connection=yes in their place.
        const QString sspi = "Provider=SQLOLEDB.1;Data Source=%1;Initial Catalog=Dorv;Persist Security Info=False;"
                             "Integrated Security=SSPI";
        // This is shared by the Unix rows after SERVER or PORT. The instance rows append it
        // straight after SERVER because they get no PORT.
        const QString tail = ";DATABASE=Dorv;UID=brenmark;PWD=tinsmoke;TDS_Version=7.4;ClientCharset=UTF-8;APP=Dorvalen;";
        // The Unix rows install no drivers, and their expected driver is still FreeTDS.
        const QStringList none;
        QTest::newRow("linux (local)") << OdbcPlatform::Unix << none << login.arg("(local)", "tinsmoke")
                                       << "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=1433" + tail;
        QTest::newRow("linux dot") << OdbcPlatform::Unix << none << login.arg(".", "tinsmoke")
                                   << "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=1433" + tail;
        QTest::newRow("linux host") << OdbcPlatform::Unix << none << login.arg("srv01", "tinsmoke")
                                    << "DRIVER={FreeTDS};SERVER=srv01;PORT=1433" + tail;
        // "srv01,1500" is split into SERVER=srv01 and PORT=1500.
        QTest::newRow("linux host,port") << OdbcPlatform::Unix << none << login.arg("srv01,1500", "tinsmoke")
                                         << "DRIVER={FreeTDS};SERVER=srv01;PORT=1500" + tail;
        // A named instance keeps its backslash form and is given no PORT.
        QTest::newRow("linux host\\instance") << OdbcPlatform::Unix << none << login.arg("srv01\\SQLEXPRESS", "tinsmoke")
                                              << "DRIVER={FreeTDS};SERVER=srv01\\SQLEXPRESS" + tail;
        QTest::newRow("linux (local)\\instance")
            << OdbcPlatform::Unix << none << login.arg("(local)\\SQLEXPRESS", "tinsmoke")
            << "DRIVER={FreeTDS};SERVER=127.0.0.1\\SQLEXPRESS" + tail;
        // An empty password still writes a PWD key with nothing after the "=".
        QTest::newRow("linux empty password")
            << OdbcPlatform::Unix << none << login.arg("srv01", "")
            << "DRIVER={FreeTDS};SERVER=srv01;PORT=1433;DATABASE=Dorv;UID=brenmark;PWD=;TDS_Version=7.4;"
               "ClientCharset=UTF-8;APP=Dorvalen;";
        // FreeTDS keeps doubled braces doubled: braces only where a ";" needs them.
        QTest::newRow("linux braces, spaces and = go bare")
            << OdbcPlatform::Unix << none << login.arg("srv01", " a}b{c=d ")
            << "DRIVER={FreeTDS};SERVER=srv01;PORT=1433;DATABASE=Dorv;UID=brenmark;PWD= a}b{c=d ;TDS_Version=7.4;"
               "ClientCharset=UTF-8;APP=Dorvalen;";
        // The ";" makes the value braced, and its trailing "}" stays single, so the result is
        // {p;w}}.
        QTest::newRow("linux semicolon in braces as it is")
            << OdbcPlatform::Unix << none << login.arg("srv01", "p;w}")
            << "DRIVER={FreeTDS};SERVER=srv01;PORT=1433;DATABASE=Dorv;UID=brenmark;PWD={p;w}};TDS_Version=7.4;"
               "ClientCharset=UTF-8;APP=Dorvalen;";
        // A leading "{" is braced as well, which gives {{x}.
        QTest::newRow("linux leading brace")
            << OdbcPlatform::Unix << none << login.arg("srv01", "{x")
            << "DRIVER={FreeTDS};SERVER=srv01;PORT=1433;DATABASE=Dorv;UID=brenmark;PWD={{x};TDS_Version=7.4;"
               "ClientCharset=UTF-8;APP=Dorvalen;";
        // SSPI on Unix keeps the FreeTDS tail but drops UID and PWD.
        QTest::newRow("linux SSPI")
            << OdbcPlatform::Unix << none << sspi.arg("srv01")
            << "DRIVER={FreeTDS};SERVER=srv01;PORT=1433;DATABASE=Dorv;Trusted_Connection=yes;TDS_Version=7.4;"
               "ClientCharset=UTF-8;APP=Dorvalen;";
        // The Microsoft drivers read ODBC's quoting, a closing brace doubled.
        QTest::newRow("windows braced password")
            << OdbcPlatform::Windows << QStringList{"SQL Server"} << login.arg("srv01", "a}b;c")
            << "DRIVER={SQL Server};SERVER=srv01;DATABASE=Dorv;UID=brenmark;PWD={a}}b;c};APP=Dorvalen";
        // With several drivers installed, the highest "ODBC Driver N" is picked and
        // TrustServerCertificate=yes is added. The Windows form has no PORT, TDS_Version or
        // trailing ";".
        QTest::newRow("windows newest driver")
            << OdbcPlatform::Windows
            << QStringList{"SQL Server", "ODBC Driver 17 for SQL Server", "ODBC Driver 18 for SQL Server"}
            << login.arg("srv01\\SQLEXPRESS", "tinsmoke")
            << "DRIVER={ODBC Driver 18 for SQL Server};SERVER=srv01\\SQLEXPRESS;DATABASE=Dorv;UID=brenmark;"
               "PWD=tinsmoke;TrustServerCertificate=yes;APP=Dorvalen";
        // Windows passes "(local)" through unchanged.
        QTest::newRow("windows 17, (local) as is")
            << OdbcPlatform::Windows << QStringList{"ODBC Driver 17 for SQL Server"} << login.arg("(local)", "tinsmoke")
            << "DRIVER={ODBC Driver 17 for SQL Server};SERVER=(local);DATABASE=Dorv;UID=brenmark;PWD=tinsmoke;"
               "TrustServerCertificate=yes;APP=Dorvalen";
        // On Windows "host,port" stays whole in SERVER, and the old "SQL Server" driver gets no
        // TrustServerCertificate.
        QTest::newRow("windows old driver, host,port")
            << OdbcPlatform::Windows << QStringList{"SQL Server"} << login.arg("srv01,1500", "tinsmoke")
            << "DRIVER={SQL Server};SERVER=srv01,1500;DATABASE=Dorv;UID=brenmark;PWD=tinsmoke;APP=Dorvalen";
        // An empty driver list falls back to "SQL Server".
        QTest::newRow("windows SSPI")
            << OdbcPlatform::Windows << QStringList{} << sspi.arg("(local)")
            << "DRIVER={SQL Server};SERVER=(local);DATABASE=Dorv;Trusted_Connection=yes;APP=Dorvalen";
    }

    void odbcForm()
    {
        QFETCH(OdbcPlatform::Os, os);
        QFETCH(QStringList, drivers);
        QFETCH(QString, ado);
        QFETCH(QString, odbc);
        // Only os and installedDrivers are set; the other members keep their defaults.
        OdbcPlatform platform;
        platform.os = os;
        platform.installedDrivers = drivers;
        QCOMPARE(ConnectionString::odbc(ConnectionString::parse(ado), platform), odbc);
    }

    // The user name keeps its "=", ";" and surrounding spaces, and the password keeps its braces,
    // so values are not cut at separators inside them. The non-ASCII database name must survive
    // too.
    void storedLoginFormKeepsSeparatorsInTheTexts()
    {
        const ConnectionSettings s = ConnectionString::parse(
            "Provider=SQLOLEDB.1;Data Source=srv01\\SQLEXPRESS;Initial Catalog=Šifre;User ID= a=b;c ;"
            "Password=p;w=x}{ ;Persist Security Info=True");
        QCOMPARE(s.server, QString("srv01\\SQLEXPRESS"));
        QCOMPARE(s.database, QString("Šifre"));
        QCOMPARE(s.userName, QString(" a=b;c "));
        QCOMPARE(s.password, QString("p;w=x}{ "));
    }

    // "a};b" holds both a closing brace and a ";". A default OdbcPlatform refuses it with DbError,
    // while Windows braces it and doubles the "}".
    void aValueFreeTdsCannotCarryIsRefused()
    {
        const ConnectionSettings s = ConnectionString::parse(
            "Provider=SQLOLEDB.1;Data Source=srv01;Initial Catalog=Dorv;User ID=u;Password=a};b;Persist Security Info=True");
        QVERIFY_THROWS_EXCEPTION(DbError, ConnectionString::odbc(s, OdbcPlatform{}));
        OdbcPlatform windows;
        windows.os = OdbcPlatform::Windows;
        QVERIFY(ConnectionString::odbc(s, windows).contains("PWD={a}};b}"));
    }

    // What a login through FreeTDS carries, read by a fake server on loopback.
    void loginCarriesTheTextsAsTyped_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("plain") << "brenmark" << "tinsmoke";
        QTest::newRow("separators") << "a=b c" << "p;}w";
        QTest::newRow("closing brace") << "u" << "p}w";
        QTest::newRow("doubled braces") << "u" << "p}}w{{";
        QTest::newRow("braces around") << "{x}" << "{p;w}";
        QTest::newRow("spaces at the ends") << " u " << " p w ";
        QTest::newRow("semicolon and brace last") << "u;" << "pw;}";
    }

    void loginCarriesTheTextsAsTyped()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        // The fake refuses every login with this text, but still records the login it read.
        FakeTdsServer server(FakeTdsServer::Refuse, "Login failed for user 'x'. Reason: Password did not match.");
        DbConnection conn;
        // The port fills %1. The user and password then go in through one two-argument arg, so a
        // "%" sequence inside them is not expanded again.
        conn.setConnectionString(QString("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;Initial Catalog=Šifre;User ID=%2;"
                                         "Password=%3;Persist Security Info=True")
                                     .arg(server.port())
                                     .arg(user, password));
        try {
            conn.open();
            QFAIL("the fake server refuses every login");
        } catch (const DbError &e) {
            // The server's own reason reaches the caller, which shows it under its message.
            QVERIFY2(e.text().contains("Password did not match."), qPrintable(e.text()));
        }
        // The fake reports what arrived on the wire, so each typed text must come back unchanged,
        // braces and end spaces included.
        const QJsonObject login = server.login();
        QCOMPARE(login.value("user").toString(), user);
        QCOMPARE(login.value("password").toString(), password);
        QCOMPARE(login.value("database").toString(), QString("Šifre"));
        QCOMPARE(login.value("app").toString(), QString("Dorvalen"));
        // The server name arrives without its ",port" part.
        QCOMPARE(login.value("server").toString(), QString("127.0.0.1"));
    }

    // The connection is destroyed at the end of its block before the fake's record is read.
    void anAcceptedLoginOpens()
    {
        FakeTdsServer server(FakeTdsServer::Accept);
        {
            DbConnection conn;
            conn.setConnectionString(QString("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;Initial Catalog=Šifre;"
                                             "User ID=brenmark;Password=tinsmoke;Persist Security Info=True")
                                         .arg(server.port()));
            conn.open();
            QVERIFY(conn.isOpen());
        }
        QCOMPARE(server.login().value("database").toString(), QString("Šifre"));
    }

    // A named instance is looked up once, for a bounded time, and the port handed on.
    void namedInstanceIsResolvedThroughTheBrowser()
    {
        // The browser's reply names this instance and gives the fake server's port as its tcp
        // entry.
        FakeTdsServer server(FakeTdsServer::Refuse);
        FakeSqlBrowser browser({FakeSqlBrowser::reply(
            QString("ServerName;HOST;InstanceName;SQLEXPRESS;IsClustered;No;Version;16.0.1000.6;tcp;%1;;")
                .arg(server.port())
                .toLatin1())});
        // The static browser port sends the lookup to the fake instead of the usual port.
        DbConnection::setBrowserPort(browser.port());
        DbConnection conn;
        conn.setConnectionString("Provider=SQLOLEDB.1;Data Source=.\\sqlexpress;Initial Catalog=Dorv;User ID=u;"
                                 "Password=p;Persist Security Info=True");
        QVERIFY_THROWS_EXCEPTION(DbError, conn.open());
        DbConnection::setBrowserPort(1434);
        // The request must be exactly these bytes, carrying the instance name as it was written in
        // Data Source.
        QCOMPARE(browser.request(), QByteArray("\x04sqlexpress", 11) + '\0');
        // The login reached the fake server, which proves the port from the reply was used.
        QCOMPARE(server.login().value("user").toString(), QString("u"));
    }

    // Three ways the browser can give no usable port: no reply at all, a reply for another
    // instance, and a reply without a tcp entry.
    void namedInstanceWithoutAnAnswerFailsWithinTheLoginTimeOut_data()
    {
        QTest::addColumn<QList<QByteArray>>("replies");
        QTest::newRow("silent browser") << QList<QByteArray>();
        QTest::newRow("another instance") << QList<QByteArray>{
            FakeSqlBrowser::reply("ServerName;HOST;InstanceName;OTHER;IsClustered;No;Version;16.0;tcp;1500;;")};
        QTest::newRow("no tcp") << QList<QByteArray>{
            FakeSqlBrowser::reply("ServerName;HOST;InstanceName;SQLEXPRESS;IsClustered;No;Version;16.0;np;x;;")};
    }

    void namedInstanceWithoutAnAnswerFailsWithinTheLoginTimeOut()
    {
        QFETCH(QList<QByteArray>, replies);
        FakeSqlBrowser browser(replies);
        DbConnection::setBrowserPort(browser.port());
        DbConnection conn;
        conn.setConnectionString("Provider=SQLOLEDB.1;Data Source=(local)\\SQLEXPRESS;Initial Catalog=Dorv;User ID=u;"
                                 "Password=p;Persist Security Info=True");
        QElapsedTimer timer;
        timer.start();
        try {
            conn.open();
            QFAIL("opened a connection to an instance nobody named");
        } catch (const DbError &e) {
            // The error must name the instance that did not answer.
            QVERIFY2(e.text().contains("SQL Server instanca SQLEXPRESS se nije javila"), qPrintable(e.text()));
        }
        DbConnection::setBrowserPort(1434);
        // A lookup that gets no usable answer must give up before the login timeout runs out.
        QVERIFY2(timer.elapsed() < DbConnection::LoginTimeoutSeconds * 1000, qPrintable(QString("took %1 ms").arg(timer.elapsed())));
        browser.request();
    }

    // A SQLite Data Source keeps its spaces, and forSqliteFile builds the same string back from
    // the path.
    void sqliteForm()
    {
        const ConnectionSettings s = ConnectionString::parse("Provider=SQLite;Data Source=/tmp/x y/dorvalen.sqlite");
        QCOMPARE(s.kind, ConnectionSettings::Sqlite);
        QCOMPARE(s.fileName, QString("/tmp/x y/dorvalen.sqlite"));
        QCOMPARE(ConnectionString::forSqliteFile("/tmp/x y/dorvalen.sqlite"),
                 QString("Provider=SQLite;Data Source=/tmp/x y/dorvalen.sqlite"));
    }

    void unusableStringsAreRejected_data()
    {
        QTest::addColumn<QString>("connectionString");
        QTest::newRow("empty") << "";
        QTest::newRow("unknown provider") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb";
        QTest::newRow("sqlite without file") << "Provider=SQLite";
    }

    // Each unusable string must be refused both by parse and by open, and the connection must be
    // left closed.
    void unusableStringsAreRejected()
    {
        QFETCH(QString, connectionString);
        QVERIFY_THROWS_EXCEPTION(DbError, ConnectionString::parse(connectionString));
        DbConnection conn;
        conn.setConnectionString(connectionString);
        QVERIFY_THROWS_EXCEPTION(DbError, conn.open());
        QVERIFY(!conn.isOpen());
    }

    void sqlServerWithNothingListeningFailsWithinTheTimeOut()
    {
        // A port that was free a moment ago: nothing listens on it.
        QTcpServer probe;
        // Port 0 lets the system pick a free port. Closing it right away leaves a port that
        // refuses connections.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();

        DbConnection conn;
        conn.setConnectionString(QString("Provider=SQLOLEDB.1;Data Source=127.0.0.1,%1;Initial Catalog=Dorv;"
                                         "User ID=brenmark;Password=tinsmoke;Persist Security Info=True")
                                     .arg(port));
        QElapsedTimer timer;
        timer.start();
        try {
            conn.open();
            QFAIL("opened a connection to a port nothing listens on");
        } catch (const DbError &e) {
            // The driver's own text must reach the caller, not an empty message.
            QVERIFY2(!e.text().trimmed().isEmpty(), "the driver's text is missing");
        }
        // Three seconds beyond the login timeout are allowed.
        QVERIFY2(timer.elapsed() < (DbConnection::LoginTimeoutSeconds + 3) * 1000,
                 qPrintable(QString("took %1 ms").arg(timer.elapsed())));
        QVERIFY(!conn.isOpen());
    }

    // Opening a SQLite path that does not exist fails instead of creating an empty database there.
    void missingSqliteFileIsNotCreated()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("missing.sqlite");
        DbConnection conn;
        conn.setConnectionString(ConnectionString::forSqliteFile(file));
        QVERIFY_THROWS_EXCEPTION(DbError, conn.open());
        QVERIFY(!QFile::exists(file));
    }

    void builtInDatabaseIsCreatedFromTheSchemaOnce()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sub/dorvalen.sqlite");
        // The "sub" folder does not exist yet, so connectionString must create it along with the
        // database. It returns the same string as forSqliteFile.
        const QString cs = BuiltInDatabase::connectionString(file);
        QCOMPARE(cs, ConnectionString::forSqliteFile(file));
        {
            DbConnection conn;
            conn.setConnectionString(cs);
            conn.open();
            QSqlQuery q(conn.database());
            QVERIFY(q.exec("INSERT INTO tblDorvGrupe (IDGrupe, Naziv) VALUES ('G1', 'Smena A')"));
        }
        // A second start finds the file and keeps its contents.
        BuiltInDatabase::connectionString(file);
        DbConnection conn;
        conn.setConnectionString(cs);
        conn.open();
        QSqlQuery q(conn.database());
        // The lookup uses 'g1' against the stored 'G1' and still finds the row.
        QVERIFY(q.exec("SELECT Naziv FROM tblDorvGrupe WHERE IDGrupe = 'g1'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("Smena A"));
        // Creating the database leaves no ".new" file behind.
        QVERIFY(!QFile::exists(file + ".new"));
    }

    void builtInDatabaseInAFolderThatCannotBeMadeFails()
    {
        QTemporaryDir dir;
        // A plain file named "file" stands where the folder would have to go, so the folder cannot
        // be made.
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString file = dir.filePath("file/dorvalen.sqlite");
        // The failure is a DbError, and no database file is left behind.
        QVERIFY_THROWS_EXCEPTION(DbError, BuiltInDatabase::connectionString(file));
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TestConnectionString)
#include "tst_connectionstring.moc"

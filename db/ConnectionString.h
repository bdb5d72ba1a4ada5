#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

// What a stored connection string says. Two forms are SQL Server through the OLE DB
// provider "SQLOLEDB.1" (login by user name and password, or Windows authentication);
// "Provider=SQLite;Data Source=<file>" is an SQLite file.
struct ConnectionSettings
{
    enum Kind { SqlServer, Sqlite };

    Kind kind = SqlServer;
    QString server;       // SQL Server: "(local)", "host", "host\instance", "host,port"
    QString database;
    QString userName;
    QString password;
    bool integratedSecurity = false;
    QString fileName;     // SQLite
};

// The ODBC side of a SQL Server connection: which platform, which drivers it has.
struct OdbcPlatform
{
    enum Os { Unix, Windows };

    Os os = Unix;
    QStringList installedDrivers;  // Windows only; FreeTDS is used elsewhere

    // This machine.
    static OdbcPlatform current();
};

namespace ConnectionString {

// Throws DbError for a provider the program cannot open or a string without a data source.
ConnectionSettings parse(const QString &connectionString);

// What the server's session list shows as the program.
inline const QString ApplicationName = QStringLiteral("Dorvalen");

// The QODBC database name (a DSN-less ODBC connection string) for a SQL Server. Throws
// DbError for a value the driver cannot be given.
QString odbc(const ConnectionSettings &settings, const OdbcPlatform &platform);

// FreeTDS looks a named instance ("host\\instance") up through the host's browser service
// sixteen times a second apart, whatever the login time-out. The program asks once, for
// a bounded time, and gives FreeTDS the port ("host,port"). Other servers are returned as
// they are. Throws DbError when the instance does not answer.
ConnectionSettings withInstancePort(const ConnectionSettings &settings, quint16 browserPort = 1434,
                                    std::chrono::milliseconds wait = std::chrono::milliseconds(2000));

// "Provider=SQLite;Data Source=<file>".
QString forSqliteFile(const QString &fileName);

} // namespace ConnectionString

#include "db/ConnectionString.h"

#include "db/DbError.h"
#include "db/SqlServerBrowser.h"

#include <QHash>
#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// "Key=Value;Key=Value": keys without regard to case, values as written.
QHash<QString, QString> pairs(const QString &connectionString)
{
    QHash<QString, QString> out;
    const QStringList parts = connectionString.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        out.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
    }
    return out;
}

// The login form is stored with the texts exactly as typed, so a user name or password
// may hold ";" itself: its fields are read between the form's fixed parts.
bool readLoginForm(const QString &connectionString, QHash<QString, QString> &out)
{
    static const QRegularExpression form(
        QStringLiteral("^Provider=([^;]*);Data Source=(.*?);Initial Catalog=(.*?);User ID=(.*?);Password=(.*);"
                       "Persist Security Info=True$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = form.match(connectionString);
    if (!m.hasMatch())
        return false;
    out.insert(QStringLiteral("provider"), m.captured(1));
    out.insert(QStringLiteral("data source"), m.captured(2));
    out.insert(QStringLiteral("initial catalog"), m.captured(3));
    out.insert(QStringLiteral("user id"), m.captured(4));
    out.insert(QStringLiteral("password"), m.captured(5));
    return true;
}

bool isSqlServerProvider(const QString &provider)
{
    static const QRegularExpression known(QStringLiteral("^(SQLOLEDB|SQLNCLI\\d*|MSOLEDBSQL\\d*)(\\.\\d+)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return known.match(provider).hasMatch();
}

// The Microsoft drivers read ODBC's own quoting: a value with separators or braces goes
// between braces, a closing brace doubled, so a typed password cannot add keys.
QString odbcValue(const QString &value)
{
    static const QRegularExpression special(QStringLiteral("[;{}=]|^\\s|\\s$"));
    if (!value.contains(special))
        return value;
    QString v = value;
    v.replace(QLatin1String("}"), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

// FreeTDS reads a value in braces up to the first "}" followed by ";" and keeps a doubled
// brace doubled; a bare value runs to the next ";", spaces, "=" and braces included. So a
// value goes bare unless it holds ";" or starts with "{", and then between braces as it
// is (never as the last key, where FreeTDS would keep the closing brace). "};" inside a
// value cannot be written at all.
QString freeTdsValue(const QString &value)
{
    if (value.contains(QLatin1String("};")))
        throw DbError(QStringLiteral("Korisničko ime, šifra i naziv baze ne smeju da sadrže znakove \"};\" "
                                     "(FreeTDS ih ne prenosi)."));
    if (!value.contains(QLatin1Char(';')) && !value.startsWith(QLatin1Char('{')))
        return value;
    return QLatin1Char('{') + value + QLatin1Char('}');
}

QString windowsDriver(const QStringList &installed)
{
    static const QRegularExpression modern(QStringLiteral("^ODBC Driver (\\d+) for SQL Server$"));
    int best = 0;
    for (const QString &d : installed) {
        const QRegularExpressionMatch m = modern.match(d);
        if (m.hasMatch())
            best = std::max(best, m.captured(1).toInt());
    }
    return best > 0 ? QStringLiteral("ODBC Driver %1 for SQL Server").arg(best) : QStringLiteral("SQL Server");
}

// FreeTDS knows neither "(local)" nor the "host,port" notation; "host\instance" is
// resolved through the server's browser service, so it gets no port.
QStringList freeTdsServer(const QString &server)
{
    QString host = server.trimmed();
    QString port = QStringLiteral("1433");
    const qsizetype comma = host.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    QString instance;
    const qsizetype slash = host.indexOf(QLatin1Char('\\'));
    if (slash >= 0) {
        instance = host.mid(slash);
        host = host.left(slash);
    }
    if (host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0 || host == QLatin1String(".")
        || host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    QStringList out{QStringLiteral("SERVER=") + freeTdsValue(host + instance)};
    if (instance.isEmpty() || comma >= 0)
        out.append(QStringLiteral("PORT=") + freeTdsValue(port));
    return out;
}

QStringList credentials(const ConnectionSettings &s, QString (*quote)(const QString &))
{
    if (s.integratedSecurity)
        return {QStringLiteral("Trusted_Connection=yes")};
    return {QStringLiteral("UID=") + quote(s.userName), QStringLiteral("PWD=") + quote(s.password)};
}

} // namespace

namespace ConnectionString {

ConnectionSettings parse(const QString &connectionString)
{
    QHash<QString, QString> kv;
    if (!readLoginForm(connectionString, kv))
        kv = pairs(connectionString);
    const QString provider = kv.value(QStringLiteral("provider"));
    const QString dataSource = kv.value(QStringLiteral("data source"));
    ConnectionSettings s;
    if (provider.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
        s.kind = ConnectionSettings::Sqlite;
        s.fileName = dataSource;
        if (s.fileName.isEmpty())
            throw DbError(QStringLiteral("The connection string names no SQLite file."));
        return s;
    }
    if (!isSqlServerProvider(provider))
        throw DbError(QStringLiteral("Provider cannot be found: \"%1\".").arg(provider));
    s.server = dataSource;
    s.database = kv.value(QStringLiteral("initial catalog"));
    s.userName = kv.value(QStringLiteral("user id"));
    s.password = kv.value(QStringLiteral("password"));
    const QString sspi = kv.value(QStringLiteral("integrated security"));
    s.integratedSecurity = sspi.compare(QLatin1String("SSPI"), Qt::CaseInsensitive) == 0
        || sspi.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        || sspi.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    return s;
}

QString odbc(const ConnectionSettings &s, const OdbcPlatform &platform)
{
    QStringList parts;
    if (platform.os == OdbcPlatform::Windows) {
        const QString driver = windowsDriver(platform.installedDrivers);
        parts << QStringLiteral("DRIVER={%1}").arg(driver) << QStringLiteral("SERVER=") + odbcValue(s.server)
              << QStringLiteral("DATABASE=") + odbcValue(s.database) << credentials(s, odbcValue);
        if (driver != QLatin1String("SQL Server"))
            parts << QStringLiteral("TrustServerCertificate=yes");
        parts << QStringLiteral("APP=") + ApplicationName;
    } else {
        parts << QStringLiteral("DRIVER={FreeTDS}") << freeTdsServer(s.server)
              << QStringLiteral("DATABASE=") + freeTdsValue(s.database) << credentials(s, freeTdsValue)
              << QStringLiteral("TDS_Version=7.4") << QStringLiteral("ClientCharset=UTF-8")
              << QStringLiteral("APP=") + ApplicationName;
        // The driver manager hands FreeTDS the terminating NUL as part of the last
        // value; a closing ";" keeps it out of every value.
        parts << QString();
    }
    return parts.join(QLatin1Char(';'));
}

ConnectionSettings withInstancePort(const ConnectionSettings &settings, quint16 browserPort,
                                    std::chrono::milliseconds wait)
{
    const QString server = settings.server.trimmed();
    const qsizetype slash = server.indexOf(QLatin1Char('\\'));
    if (settings.kind != ConnectionSettings::SqlServer || slash < 0 || server.contains(QLatin1Char(',')))
        return settings;
    const QString host = server.left(slash);
    const QString instance = server.mid(slash + 1);
    QHostAddress address;
    if (host.isEmpty() || host == QLatin1String(".") || host.compare(QLatin1String("(local)"), Qt::CaseInsensitive) == 0)
        address = QHostAddress(QHostAddress::LocalHost);
    else if (!address.setAddress(host)) {
        const QHostInfo info = QHostInfo::fromName(host);
        for (const QHostAddress &a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                address = a;
                break;
            }
        }
        if (address.isNull())
            throw DbError(QStringLiteral("Računar %1 nije pronađen: %2").arg(host, info.errorString()));
    }
    const std::optional<quint16> port = SqlServerBrowser::instancePort(address, instance, browserPort, wait);
    if (!port)
        throw DbError(QStringLiteral("SQL Server instanca %1 se nije javila: servis SQL Server Browser na računaru %2 "
                                     "nije odgovorio za %3 s (UDP port %4).")
                          .arg(instance, host.isEmpty() ? QStringLiteral(".") : host)
                          .arg(double(wait.count()) / 1000.0)
                          .arg(browserPort));
    ConnectionSettings resolved = settings;
    resolved.server = host + QLatin1Char(',') + QString::number(*port);
    return resolved;
}

QString forSqliteFile(const QString &fileName)
{
    return QStringLiteral("Provider=SQLite;Data Source=") + fileName;
}

} // namespace ConnectionString

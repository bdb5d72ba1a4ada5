#include "tests/support/FakeTdsServer.h"

#include <QJsonDocument>
#include <QStandardPaths>

FakeTdsServer::FakeTdsServer(Answer answer, const QString &reason)
{
    QStringList args{QStringLiteral(DORVALEN_FAKE_TDS), QStringLiteral("--reason"), reason,
                     QStringLiteral("--timeout"), QStringLiteral("15")};
    if (answer == Accept)
        args << QStringLiteral("--accept");
    m_process.start(QStandardPaths::findExecutable(QStringLiteral("python3")), args);
    if (!m_process.waitForStarted(5000))
        qFatal("python3 does not start: %s", qPrintable(m_process.errorString()));
    while (!m_process.canReadLine() && m_process.waitForReadyRead(5000)) {
    }
    const QByteArray first = m_process.readLine().trimmed();
    if (!first.startsWith("PORT "))
        qFatal("fake TDS server: %s %s", first.constData(), m_process.readAllStandardError().constData());
    m_port = quint16(first.mid(5).toUInt());
}

FakeTdsServer::~FakeTdsServer()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

QJsonObject FakeTdsServer::login()
{
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    return QJsonDocument::fromJson(m_process.readLine()).object();
}

#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>

// tests/support/fake_tds_server.py on 127.0.0.1 and an ephemeral port: it answers one
// client's pre-login, reads its login and refuses it with the given reason, or accepts
// it. It ends by itself; the object waits for it (and kills it if it lingers).
class FakeTdsServer
{
public:
    enum Answer { Refuse, Accept };

    explicit FakeTdsServer(Answer answer, const QString &reason = QStringLiteral("Login failed for user 'x'."));
    ~FakeTdsServer();
    FakeTdsServer(const FakeTdsServer &) = delete;
    FakeTdsServer &operator=(const FakeTdsServer &) = delete;

    quint16 port() const { return m_port; }
    // What the login carried: server, database, user, password, app, host, language. Empty
    // when no login came within a few seconds.
    QJsonObject login();

private:
    QProcess m_process;
    quint16 m_port = 0;
};

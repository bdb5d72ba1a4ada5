#pragma once

#include <QList>

class DbConnection;
class QWidget;

// What the operator is told once the connections are open: an embedded database made by
// an earlier version is offered the upgrade (Yes/No); a SQL Server database that compares
// text with regard to case is named, since the program's statements rely on it not doing so.
// The connections are closed for the upgrade and opened again after it.
void checkDatabaseOnConnect(QWidget *parent, const QList<DbConnection *> &connections);

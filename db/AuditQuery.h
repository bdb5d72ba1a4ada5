#pragma once

#include "db/SqlDialect.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

// The audit trail as the operator looks at it: newest first, narrowed by period, user,
// action and record. A record is typed as a key (a person's, a group's, a zone's ID...)
// or as a person's name; either gives every row about it: the person, the media IDs they
// were given, the links they were put in.
namespace AuditQuery {

struct Filter
{
    QDate from;      // invalid: no lower bound
    QDate to;        // invalid: no upper bound
    QString user;    // empty: anyone
    QString action;  // empty: any
    QString record;  // empty: any
};

// The rows (ID, Vreme, Racunar, Korisnik, Tabela, Kljuc, Akcija, Pre, Posle), newest
// first, at most limit of them (0: all); the filter's values are named parameters.
QString selectText(const SqlDialect &dialect, const Filter &filter, int limit);
QString countText(const SqlDialect &dialect, const Filter &filter);
QVariantMap parameters(const Filter &filter);

// The users on record, for the operator's choice.
QString usersText();

} // namespace AuditQuery

/*
 * Passes the window's open and close calls to the list query; choices, delete consequence and the
 * new-editor hook do nothing by default.
 */
#include "widgets/CatalogueEntry.h"

#include "db/NamedQuery.h"

void CatalogueStore::open()
{
    list()->open();
}

void CatalogueStore::close()
{
    list()->close();
}

QList<CatalogueChoice> CatalogueStore::choices(const QString &) const
{
    return {};
}

QString CatalogueStore::deleteConsequence(const CatalogueRecord &)
{
    return QString();
}

void CatalogueStore::newEditorOpened(QWidget *)
{
}

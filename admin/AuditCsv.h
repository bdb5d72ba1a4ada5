#pragma once

#include "db/AuditQuery.h"

class QWidget;
class TdmGZ;

// The audit trail's rows that a filter lets through, all of them, saved as a CSV file
// the operator names.
namespace AuditCsv {

// The file written, or empty when the operator cancelled or it could not be written (the
// reason shown). Database failures throw DbError.
QString save(QWidget *parent, TdmGZ &gz, const AuditQuery::Filter &filter);

} // namespace AuditCsv

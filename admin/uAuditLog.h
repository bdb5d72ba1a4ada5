// Holds TfrmAuditLog, the window "Dnevnik izmena".
#pragma once

#include "db/AuditQuery.h"

#include <QDialog>

class DataGrid;
class NamedQuery;
class NamedQueryModel;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimer;
class TdmGZ;

// Every change on record, newest first, narrowed by period, user, action and record.
// It only reads: nothing here changes or removes a record. The list holds the newest
// ShownRows rows of what the filter lets through; the export takes all of them.
class TfrmAuditLog : public QDialog
{
    Q_OBJECT

public:
    TfrmAuditLog(TdmGZ &gz, QWidget *parent);

    static constexpr int ShownRows = 2000;

    DataGrid *grid() const { return m_grid; }
    AuditQuery::Filter filter() const;
    // Reads the list again with the filter as set (typing waits a moment before it).
    void applyFilter();
    // "Izvezi u CSV": every row the filter lets through; the file written, or empty.
    QString exportCsv();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void opened();
    void fillUsers();

    TdmGZ &m_gz;
    NamedQuery *m_query;
    NamedQueryModel *m_model;
    QDateEdit *dtpFrom;
    QDateEdit *dtpTo;
    QComboBox *cbbUser;
    QComboBox *cbbAction;
    QLineEdit *edtRecord;
    DataGrid *m_grid;
    QLabel *lblCount;
    QTimer *m_typing;
};

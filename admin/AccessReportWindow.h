#pragma once

#include "db/AccessReport.h"

#include <QDialog>

#include <memory>

class DataGrid;
class MainBrowser;
class NamedQuery;
class NamedQueryModel;
class QComboBox;
class QLabel;
class QRadioButton;
class QTextDocument;

// "Pregled pristupa": who can open a door and why, or which doors a person can open,
// from the same rule as the controllers' access lists. The list sorts and filters like
// every list; it prints, previews, and saves as PDF and CSV.
class AccessReportWindow : public QDialog
{
    Q_OBJECT

public:
    AccessReportWindow(MainBrowser &browser, QWidget *parent);

    // What the operator does: the way round, the door or person (by ID).
    void showDoor(const QString &doorId);
    void showPerson(const QString &personId);

    DataGrid *grid() const { return m_grid; }
    // The printed form of what the list shows now.
    std::unique_ptr<QTextDocument> document() const;

    void btnPrintClick();
    void btnPreviewClick();
    void btnPdfClick();
    void btnCsvClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    struct Way
    {
        AccessReport::Scope scope;
        NamedQuery *query;
        NamedQueryModel *model;
    };

    const Way &way() const;
    void scopeChanged();
    void fillSubjects();
    void subjectChosen();
    void run(const QString &id);
    QString fileBaseName() const;

    MainBrowser &m_browser;
    QRadioButton *m_byDoor;
    QRadioButton *m_byPerson;
    QComboBox *m_subject;
    QLabel *m_heading;
    DataGrid *m_grid;
    Way m_door;
    Way m_person;
    AccessReport::ServingContacts m_serving;
    QString m_title;
    QStringList m_notes;
};

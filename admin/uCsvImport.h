// Holds TfrmCsvImport, the window "Uvoz iz CSV".
#pragma once

#include "base/CsvRead.h"

#include <QDialog>

class ImportPreviewModel;
class MainBrowser;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// Persons or media-ID assignments from a CSV file: the file is read and every row judged
// before anything is written (the preview); "Upiši" writes all of it in one transaction,
// and only when no row is refused.
class TfrmCsvImport : public QDialog
{
    Q_OBJECT

public:
    TfrmCsvImport(MainBrowser &browser, QWidget *parent);

    ImportPreviewModel *preview() const { return m_preview; }
    // Chooses the file (through the file chooser) and shows its preview.
    void btnFileClick();
    void btnImportClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readFile(const QString &fileName);
    void replan();

    MainBrowser &m_browser;
    CsvRead::Table m_table;
    QString m_fileName;
    ImportPreviewModel *m_preview;
    QComboBox *cbbKind;
    QLineEdit *edtFile;
    QLabel *lblFile;
    QTableView *gridPreview;
    QLabel *lblSummary;
    QPushButton *btnImport;
};

/*
 * Imports persons or media-ID assignments from a CSV file. readFile() parses the file into m_table
 * and picks the kind from its header. replan() has CsvImport judge every row against the database
 * and hands the plan to the preview model and both labels. "Upiši" is enabled only with a file
 * read, a writable plan and at least one new or changed row. btnImportClick() commits the plan the
 * preview holds, rereads the persons master in the browser and replans. Every program-made show
 * clears the file and table.
 */
#include "admin/uCsvImport.h"

#include "admin/ImportPreviewModel.h"
#include "db/CsvImport.h"
#include "db/DbConnection.h"
#include "db/DbError.h"
#include "db/uDMGZ.h"
#include "db/uDMMain.h"
#include "widgets/FileChooser.h"
#include "widgets/MainBrowser.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WaitCursor.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>

TfrmCsvImport::TfrmCsvImport(MainBrowser &browser, QWidget *parent)
    : QDialog(parent),
      m_browser(browser),
      m_preview(new ImportPreviewModel(this)),
      cbbKind(new QComboBox(this)),
      edtFile(new QLineEdit(this)),
      lblFile(new QLabel(this)),
      gridPreview(new QTableView(this)),
      lblSummary(new QLabel(this)),
      btnImport(new QPushButton(QStringLiteral("Upiši"), this))
{
    setObjectName(QStringLiteral("frmCsvImport"));
    setWindowTitle(QStringLiteral("Uvoz iz CSV"));
    setModal(true);
    cbbKind->setObjectName(QStringLiteral("cbbKind"));
    // The kind is stored as its int value so that replan() and readFile() can convert it back and
    // look it up with findData.
    for (CsvImport::Kind kind : {CsvImport::Kind::Persons, CsvImport::Kind::Media})
        cbbKind->addItem(CsvImport::kindText(kind), int(kind));
    edtFile->setObjectName(QStringLiteral("edtFile"));
    // Read-only: a file is set only through btnFile, which goes through readFile.
    edtFile->setReadOnly(true);
    edtFile->setMinimumWidth(360);
    auto *btnFile = new QPushButton(QStringLiteral("..."), this);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setToolTip(QStringLiteral("Izaberite CSV fajl"));
    btnFile->setFixedWidth(30);
    btnFile->setAutoDefault(false);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    gridPreview->setObjectName(QStringLiteral("gridPreview"));
    gridPreview->setModel(m_preview);
    gridPreview->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPreview->setShowGrid(false);
    gridPreview->verticalHeader()->hide();
    gridPreview->horizontalHeader()->setStretchLastSection(true);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setAutoDefault(false);
    // Stays disabled until replan() finds a writable plan with changes.
    btnImport->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("Zatvori"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    close->setAutoDefault(false);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Vrsta"), this));
    fileRow->addWidget(cbbKind);
    fileRow->addSpacing(12);
    fileRow->addWidget(new QLabel(QStringLiteral("Fajl"), this));
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnFile);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblSummary, 1);
    buttons->addWidget(btnImport);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(lblFile);
    layout->addWidget(gridPreview, 1);
    layout->addLayout(buttons);
    resize(900, 520);

    connect(btnFile, &QPushButton::clicked, this, &TfrmCsvImport::btnFileClick);
    connect(btnImport, &QPushButton::clicked, this, &TfrmCsvImport::btnImportClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Changing the kind re-judges the table already read; no file is read again.
    connect(cbbKind, &QComboBox::currentIndexChanged, this, &TfrmCsvImport::replan);
}

void TfrmCsvImport::showEvent(QShowEvent *event)
{
    // Each opening starts from an empty preview: a file read earlier may have changed.
    if (!event->spontaneous()) {
        // Resetting the table and name makes replan() show an empty plan of the current kind, with
        // the button disabled.
        m_fileName.clear();
        m_table = {};
        edtFile->clear();
        replan();
    }
    QDialog::showEvent(event);
}

void TfrmCsvImport::btnFileClick()
{
    const QString fileName = FileChooser::openFile(this, QStringLiteral("Uvoz iz CSV"),
                                                   QStringLiteral("CSV (*.csv *.txt);;Svi fajlovi (*)"));
    if (!fileName.isEmpty())
        readFile(fileName);
}

void TfrmCsvImport::readFile(const QString &fileName)
{
    QFile file(fileName);
    // On failure, the file and table read earlier stay as they were.
    if (!file.open(QIODevice::ReadOnly)) {
        MessageBoxes::error(this, QStringLiteral("Fajl %1 nije moguće pročitati: %2")
                                      .arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return;
    }
    m_fileName = fileName;
    // The whole file is read into memory and parsed in one step.
    m_table = CsvRead::parse(file.readAll());
    edtFile->setText(QDir::toNativeSeparators(fileName));
    // The header tells what the file holds; the operator may still choose otherwise.
    const std::optional<CsvImport::Kind> kind = CsvImport::kindOf(m_table.header);
    const QSignalBlocker quiet(cbbKind);
    if (kind)
        cbbKind->setCurrentIndex(cbbKind->findData(int(*kind)));
    replan();
}

void TfrmCsvImport::replan()
{
    CsvImport::Plan plan;
    plan.kind = CsvImport::Kind(cbbKind->currentData().toInt());
    if (!m_fileName.isEmpty()) {
        try {
            const WaitCursor wait;
            TdmGZ &gz = m_browser.dataGZ();
            gz.connMain->open();
            plan = CsvImport::plan(gz.connMain->database(), plan.kind, m_table);
        } catch (const DbError &e) {
            MessageBoxes::error(this, e.text());
        }
    }
    m_preview->setPlan(plan);
    gridPreview->resizeColumnsToContents();
    // Every column except the last, which stretches, gets 12 pixels beyond its content width.
    for (int column = 0; column + 1 < m_preview->columnCount(); ++column)
        gridPreview->setColumnWidth(column, gridPreview->columnWidth(column) + 12);
    // Any encoding other than Utf8 is reported as Windows-1250.
    const bool utf8 = m_table.encoding == CsvRead::Encoding::Utf8;
    // The label shows a prompt without a file, then the plan's problem if it has one, and only
    // otherwise the file's encoding, delimiter and row count.
    lblFile->setText(m_fileName.isEmpty() ? QStringLiteral("Izaberite CSV fajl.")
                     : !plan.problem.isEmpty()
                         ? plan.problem
                         : QStringLiteral("Kodna strana: %1; razdvajač: \"%2\"; redova: %3")
                               .arg(utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1250"))
                               .arg(m_table.delimiter)
                               .arg(plan.rows.size()));
    lblSummary->setText(m_fileName.isEmpty() || !plan.problem.isEmpty()
                            ? QString()
                            : QStringLiteral("Novo: %1, izmena: %2, bez izmene: %3, greška: %4")
                                  .arg(plan.count(CsvImport::Verdict::New))
                                  .arg(plan.count(CsvImport::Verdict::Change))
                                  .arg(plan.count(CsvImport::Verdict::Unchanged))
                                  .arg(plan.count(CsvImport::Verdict::Error)));
    const int changes = plan.count(CsvImport::Verdict::New) + plan.count(CsvImport::Verdict::Change);
    // With, for example, 3 new rows and 0 changed rows, changes is 3 and the button is enabled,
    // provided the plan is writable.
    btnImport->setEnabled(!m_fileName.isEmpty() && plan.writable() && changes > 0);
}

void TfrmCsvImport::btnImportClick()
{
    // Commits the plan the preview shows, not a fresh one, so the operator writes exactly what was
    // judged. writable() is checked again because the button may lag behind the plan.
    const CsvImport::Plan plan = m_preview->plan();
    if (!plan.writable())
        return;
    try {
        const WaitCursor wait;
        const int written = CsvImport::commit(m_browser.dataGZ(), plan);
        MessageBoxes::information(this, QStringLiteral("Upisano redova: %1.").arg(written));
    } catch (const DbError &) {
        // Any DbError from the commit gets the same fixed message; the error's own text is not
        // shown.
        MessageBoxes::error(this, QStringLiteral("Greška u unosu, podaci nisu dodati u bazu."));
    }
    // Runs after success and failure alike, so the browser's persons list matches the database
    // either way.
    m_browser.rereadMaster(m_browser.dataMain().qPersons);
    // What is stored now: every row written shows as unchanged.
    replan();
}

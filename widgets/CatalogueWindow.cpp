/*
 * Shows one catalogue's records in a grid and adds, edits and deletes them through the window's
 * store, with one record editor for new records and one for changes, both set up from the entry.
 * The store's list query feeds the grid through a NamedQueryModel. Each write goes through
 * stored(), which shows the entry's error text over whichever editor is visible; reread() then
 * requeries and puts the focus back on the record by its key field, or on the nearest row. Before
 * an add, edit, delete or closing, postPendingEdit posts any row edited in place. The store is
 * opened each time the program shows the window and closed when the dialog is done.
 */
#include "widgets/CatalogueWindow.h"

#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/NamedQueryModel.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBoxes.h"
#include "widgets/RecordEditor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

// The window owns the store; the model, the grid and both editors are children of the window.
CatalogueWindow::CatalogueWindow(const CatalogueEntry &entry, std::unique_ptr<CatalogueStore> store, QWidget *parent)
    : QDialog(parent), m_entry(entry), m_store(std::move(store)),
      m_model(new NamedQueryModel(m_store->list(), this)), m_grid(new DataGrid(true, this)),
      m_newEditor(new RecordEditor(entry.newEditor, entry.fields, this)),
      m_editEditor(new RecordEditor(entry.editEditor, entry.fields, this))
{
    setObjectName(entry.objectName);
    setWindowTitle(entry.caption);
    setModal(true);

    m_model->setColumns(entry.columns);
    m_grid->setObjectName(QStringLiteral("gridList"));
    // Only in-place catalogues switch the list to cell selection on double-click.
    m_grid->setCellSelectionOnDoubleClick(entry.inPlaceEditing);
    m_grid->bind(m_model);
    if (entry.inPlaceEditing) {
        // Each cell edited in place goes to writeCell; its result tells whether the value was
        // taken.
        m_grid->setCellWriter([this](int row, int column, const QVariant &value) { return writeCell(row, column, value); });
        // Leaving the row goes back to row selection (and stores the row).
        connect(m_store->list(), &NamedQuery::currentRowChanged, m_grid, [this] { m_grid->setCellSelection(false); });
    }
    // A post that fails inside the model ends in postFailed, which puts the row back as it was.
    connect(m_model, &NamedQueryModel::failed, this, &CatalogueWindow::postFailed);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    buttons->addWidget(addButton(QStringLiteral("btnAdd"), QStringLiteral("Dodaj")));
    buttons->addWidget(addButton(QStringLiteral("btnEdit"), QStringLiteral("Izmeni")));
    buttons->addWidget(addButton(QStringLiteral("btnDelete"), QStringLiteral("Izbriši")));
    buttons->addStretch();
    buttons->addWidget(addButton(QStringLiteral("btnClose"), QStringLiteral("Zatvori")));
    // The buttons are found again by the object names given just above, so the names must match.
    connect(findChild<QPushButton *>(QStringLiteral("btnAdd")), &QPushButton::clicked, this, &CatalogueWindow::btnAddClick);
    connect(findChild<QPushButton *>(QStringLiteral("btnEdit")), &QPushButton::clicked, this, &CatalogueWindow::btnEditClick);
    connect(findChild<QPushButton *>(QStringLiteral("btnDelete")), &QPushButton::clicked, this,
            &CatalogueWindow::btnDeleteClick);
    // Close accepts, and done() then posts a pending edit and closes the store.
    connect(findChild<QPushButton *>(QStringLiteral("btnClose")), &QPushButton::clicked, this, &QDialog::accept);

    // The store's hook sees the editor first; only then are its fields cleared, unless the entry
    // keeps values between openings.
    connect(m_newEditor, &RecordEditor::opening, this, [this] {
        m_store->newEditorOpened(m_newEditor);
        if (!m_entry.newEditor.keepsValues)
            m_newEditor->clearFields();
    });
    connect(m_newEditor, &RecordEditor::confirmed, this, &CatalogueWindow::confirmNew);
    connect(m_editEditor, &RecordEditor::confirmed, this, &CatalogueWindow::confirmEdit);
    resize(560, 420);
}

CatalogueWindow::~CatalogueWindow()
{
    // The grid drops its connection to the model's selection model while the model, a child of
    // this window, still exists.
    m_grid->bind(nullptr);
}

QPushButton *CatalogueWindow::addButton(const QString &objectName, const QString &text)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(objectName);
    // Not auto-default, so focusing one of these buttons does not make it the dialog's default
    // button for Enter.
    button->setAutoDefault(false);
    button->setMinimumWidth(80);
    return button;
}

void CatalogueWindow::showEvent(QShowEvent *event)
{
    // Spontaneous shows, such as restoring from the task bar, do not reopen the store or refresh
    // the choices.
    if (!event->spontaneous())
        opened();
    QDialog::showEvent(event);
}

void CatalogueWindow::opened()
{
    try {
        // A failing open is reported and the window still shows.
        m_store->open();
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
    }
    refreshChoices();
    // Every opening starts in row selection with the focus on the grid.
    m_grid->setCellSelection(false);
    m_grid->setFocus();
}

void CatalogueWindow::done(int result)
{
    // A row still being edited in place is posted while the store's queries are still open.
    postPendingEdit();
    m_store->close();
    QDialog::done(result);
}

void CatalogueWindow::refreshChoices()
{
    for (const CatalogueField &f : m_entry.fields) {
        if (f.kind != CatalogueField::Choice)
            continue;
        try {
            // The choices are read again on each opening; after a DbError the field's choices are
            // dropped, so its column shows empty text and both editors get an empty list.
            m_choices.insert(f.key, m_store->choices(f.key));
        } catch (const DbError &e) {
            m_choices.remove(f.key);
            MessageBoxes::error(this, e.text());
        }
        // A column holding the chosen key shows the choice's text.
        for (int c = 0; c < m_entry.columns.size(); ++c) {
            if (m_entry.columns.at(c).field != f.key)
                continue;
            // The lookup captures the key, not the list, so it reads m_choices each time a cell is
            // shown and sees later refreshes. Keys compare as strings: a value "3" matches a
            // choice key 3. A null value matches nothing, not even a choice whose key converts to
            // an empty string.
            m_grid->setLookup(c, [this, key = f.key](const QVariant &value) {
                for (const CatalogueChoice &choice : m_choices.value(key)) {
                    if (!value.isNull() && choice.key.toString() == value.toString())
                        return choice.text;
                }
                return QString();
            });
        }
        m_newEditor->setChoices(f.key, m_choices.value(f.key));
        m_editEditor->setChoices(f.key, m_choices.value(f.key));
    }
}

bool CatalogueWindow::hasFocusedRecord() const
{
    // A record the filter hides is not the operator's to change.
    const NamedQuery *q = m_store->list();
    // The query may have a current row that the filter hides; viewRow is then negative and no
    // record counts as focused.
    return q->isActive() && q->currentRow() >= 0 && m_grid->viewRow(q->currentRow()) >= 0;
}

CatalogueRecord CatalogueWindow::focusedRecord() const
{
    NamedQuery *q = m_store->list();
    CatalogueRecord record;
    for (const CatalogueField &f : m_entry.fields)
        record.insert(f.key, q->asString(f.key));
    return record;
}

bool CatalogueWindow::stored(const QString &errorText, const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (const DbError &) {
        QWidget *over = this;
        // The edit editor is checked last, so it gets the message if both editors are visible;
        // with neither visible the window does.
        for (RecordEditor *editor : {m_newEditor, m_editEditor}) {
            if (editor->isVisible())
                over = editor;
        }
        MessageBoxes::error(over, errorText);
        return false;
    }
}

void CatalogueWindow::reread(const QString &key, int viewRow)
{
    NamedQuery *q = m_store->list();
    try {
        // The list is requeried after every write, successful or not, so it shows what is stored.
        q->requery();
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
        return;
    }
    int target = -1;
    const int keyField = q->fieldIndex(m_entry.keyField);
    // Looks for the first query row whose key field matches key, ignoring case; a match the filter
    // hides has view row -1 and the search goes on. An empty key or a key field missing from the
    // query skips the search.
    for (int r = 0; !key.isEmpty() && keyField >= 0 && r < q->rowCount() && target < 0; ++r) {
        if (q->cell(r, keyField).toString().compare(key, Qt::CaseInsensitive) == 0)
            target = m_grid->viewRow(r);
    }
    const int shown = m_grid->model()->rowCount();
    // Otherwise the old view row is kept, clamped to the last row shown: with the focus on row 4
    // of 5 shown rows and that record deleted, 4 rows remain and the focus goes to row 3.
    if (target < 0 && viewRow >= 0 && shown > 0)
        target = std::min(viewRow, shown - 1);
    if (target >= 0)
        m_grid->setCurrentIndex(m_grid->model()->index(target, std::max(m_grid->currentIndex().column(), 0)));
}

int CatalogueWindow::execFrozen(RecordEditor *editor)
{
    // A modal editor that closes after confirming freezes the grid's painting until it closes; an
    // editor that stays open leaves the grid painting, so records stored through it show as they
    // are reread.
    const bool freeze = !editor->entry().staysOpen;
    if (freeze)
        m_grid->setUpdatesEnabled(false);
    const int result = editor->exec();
    if (freeze)
        m_grid->setUpdatesEnabled(true);
    return result;
}

void CatalogueWindow::btnAddClick()
{
    postPendingEdit();
    // The result is not used: storing happens in confirmNew, on the editor's confirmed signal.
    execFrozen(m_newEditor);
}

void CatalogueWindow::confirmNew()
{
    // Nothing is written while a required field is empty.
    if (!m_newEditor->requiredFilled()) {
        // The editor stays open with what was typed.
        MessageBoxes::warning(m_newEditor, m_entry.texts.requiredWarning);
        return;
    }
    const CatalogueRecord record = m_newEditor->record();
    const bool ok = stored(m_entry.texts.addError, [&] { m_store->insert(record); });
    // After a failed insert the key is empty, so the focus returns to the row that was current.
    reread(ok ? record.value(m_entry.keyField).toString() : QString(), m_grid->currentIndex().row());
    // An editor that stays open keeps its fields as they are for the next record.
    if (!m_entry.newEditor.staysOpen)
        m_newEditor->accept();
}

void CatalogueWindow::btnEditClick()
{
    postPendingEdit();
    if (!hasFocusedRecord())
        return;
    try {
        // m_before is kept until confirmEdit, which passes it to the store as the record the list
        // showed.
        m_before = focusedRecord();
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
        return;
    }
    m_editEditor->setRecord(m_before);
    execFrozen(m_editEditor);
}

void CatalogueWindow::confirmEdit()
{
    if (!m_editEditor->requiredFilled()) {
        MessageBoxes::warning(m_editEditor, m_entry.texts.requiredWarning);
        return;
    }
    const CatalogueRecord after = m_editEditor->record();
    const bool ok = stored(m_entry.texts.editError, [&] { m_store->update(m_before, after); });
    // After a failed update the focus goes back to the record under its old key.
    const CatalogueRecord &focus = ok ? after : m_before;
    reread(focus.value(m_entry.keyField).toString(), m_grid->currentIndex().row());
    // The editor closes after storing, whether the update succeeded or not; only a missing
    // required field keeps it open.
    m_editEditor->accept();
}

void CatalogueWindow::btnDeleteClick()
{
    postPendingEdit();
    if (!hasFocusedRecord())
        return;
    // The operator sees which record goes, and what goes with it.
    const CatalogueRecord focused = focusedRecord();
    // The question names the record by its "Naziv" field, or by its key field when that is empty:
    // the delete question, a new line, then „name“?
    const QString name = focused.value(QStringLiteral("Naziv")).toString();
    QString question = m_entry.texts.deleteQuestion + QStringLiteral("\n„%1“?")
                                                         .arg(name.isEmpty() ? focused.value(m_entry.keyField).toString() : name);
    try {
        const QString consequence = m_store->deleteConsequence(focused);
        if (!consequence.isEmpty())
            question += u'\n' + consequence;
    } catch (const DbError &e) {
        MessageBoxes::error(this, e.text());
        return;
    }
    if (!MessageBoxes::question(this, question, true))
        return;
    // The row is taken before deleting, so reread puts the focus on the row that moves into its
    // place, or on the new last row.
    const int at = m_grid->currentIndex().row();
    // The record is read again inside the write, so a DbError from reading it is also shown as the
    // delete error.
    stored(m_entry.texts.deleteError, [&] { m_store->remove(focusedRecord()); });
    reread(QString(), at);
}

bool CatalogueWindow::writeCell(int queryRow, int column, const QVariant &value)
{
    NamedQuery *q = m_store->list();
    // The view column is turned into the query's field name through the model.
    const QString key = m_model->fieldAt(column);
    for (const CatalogueField &f : m_entry.fields) {
        // Only fields of the entry are checked; a value of spaces alone counts as empty for a
        // required field.
        if (f.key == key && f.required && value.toString().trimmed().isEmpty()) {
            MessageBoxes::warning(this, m_entry.texts.requiredWarning);
            return false;
        }
    }
    try {
        if (q->currentRow() != queryRow)
            q->moveTo(queryRow);
        const int field = q->fieldIndex(key);
        // An unchanged value on a row in Browse starts no edit, so nothing has to be posted.
        if (field >= 0 && q->state() == NamedQuery::Browse && q->cell(queryRow, field) == value)
            return true;
        // The row stays in Edit until it is posted, by leaving the row or by postPendingEdit.
        q->edit();
        q->setValue(key, value);
        return true;
    } catch (const DbError &) {
        MessageBoxes::error(this, m_entry.texts.editError);
        // Cancel drops the row's unposted changes, so the grid shows the stored values again.
        q->cancel();
        return false;
    }
}

void CatalogueWindow::postFailed()
{
    // Leaving a row edited in place could not store it: it goes back as it was.
    MessageBoxes::error(this, m_entry.texts.editError);
    m_store->list()->cancel();
}

void CatalogueWindow::postPendingEdit()
{
    NamedQuery *q = m_store->list();
    // Only an active query in Edit has something to post.
    if (!q->isActive() || q->state() != NamedQuery::Edit)
        return;
    try {
        q->post();
    } catch (const DbError &) {
        postFailed();
    }
}

// The master/detail browser of the main window: the view and detail tabs, as the
// BrowserStates table gives them, the lists they bind and the focus kept across commands.
#include "app/uDorvalen.h"

#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/NamedQueryModel.h"
#include "db/uDMMain.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBoxes.h"
#include "widgets/RowIcons.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>

using namespace BrowserStates;

// Returns an empty string when the detail bar has no current tab (index -1), so detail() is then
// looked up with an empty tab name.
QString TfrmDorvalen::currentDetailTab() const
{
    return tabDetails->currentIndex() < 0 ? QString() : tabDetails->tabText(tabDetails->currentIndex());
}

// The master query is the one the BrowserStates table names for the current view m_view, resolved
// by name through dmMain.
NamedQuery *TfrmDorvalen::masterQuery() const
{
    return dmMain->query(master(m_view).query);
}

// Returns null when the current detail tab names no query, so every caller must test for null
// before use.
NamedQuery *TfrmDorvalen::detailQuery() const
{
    const DetailSetup &setup = detail(m_view, currentDetailTab());
    return setup.query.isEmpty() ? nullptr : dmMain->query(setup.query);
}

// Keeps one model per query in m_models, parented to the window. The reference into the map lets
// the first lookup insert an empty slot that is then filled, so the failed signal is connected
// only once per query.
NamedQueryModel *TfrmDorvalen::modelOf(NamedQuery *query)
{
    NamedQueryModel *&model = m_models[query];
    if (!model) {
        model = new NamedQueryModel(query, this);
        connect(model, &NamedQueryModel::failed, this, &TfrmDorvalen::showError);
    }
    return model;
}

// Runs a database step and turns a DbError into a shown message. It returns false when the step
// threw, so callers can skip what depends on it; other exception types are not caught.
bool TfrmDorvalen::guarded(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const DbError &e) {
        showError(e.text());
        return false;
    }
}

// Each field serves as both column name and caption, and the first fields.size() columns are made
// visible after binding.
void TfrmDorvalen::SetColumns(DataGrid *grid, NamedQuery *query, const QStringList &fields)
{
    QList<NamedQueryModel::Column> columns;
    for (const QString &f : fields)
        columns.append({f, f});
    NamedQueryModel *model = modelOf(query);
    model->setColumns(columns);
    grid->bind(model);
    for (int c = 0; c < fields.size(); ++c)
        grid->setColumnHidden(c, false);
    // The icon column is as wide as its picture (and the row number), the rest share.
    if (!fields.isEmpty() && fields.first() == QLatin1String(" ")) {
        // A field named by a single space marks the icon column. It gets a fixed width of 60 when
        // row numbers are drawn and 22 otherwise.
        grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
        grid->setColumnWidth(0, grid->rowNumbers() ? 60 : 22);
    }
}

// Moves only when a detail query exists and holds rows; a closed or empty query is left as it is.
void TfrmDorvalen::SelectFirstDetailRow()
{
    NamedQuery *q = detailQuery();
    if (q && q->isActive() && !q->isEmpty())
        guarded([q] { q->first(); });
}

// Rebinds the detail grid to the query of setup, filtered by the master's current ID. The query is
// closed before its parameters change, then bound, given columns and opened. With a closed or
// empty master every parameter gets a null QVariant. A DbError stops the rest of the lambda, and
// the first-row step then finds the query inactive and does nothing.
void TfrmDorvalen::bindDetail(const DetailSetup &setup, bool open)
{
    NamedQuery *q = dmMain->query(setup.query);
    NamedQuery *m = masterQuery();
    guarded([&] {
        q->close();
        m_detail->bind(modelOf(q));
        const QVariant id = m->isActive() && !m->isEmpty() ? m->value(QStringLiteral("ID")) : QVariant();
        for (const QString &p : setup.parameters)
            q->setParameter(p, id);
        SetColumns(m_detail, q, setup.columns);
        if (open)
            q->open();
    });
    if (open)
        SelectFirstDetailRow();
}

// The button is visible whenever the tab allows changing access. It is enabled only if its object
// name is also in m_commands and the detail query is open with rows.
void TfrmDorvalen::updateChangeAccess()
{
    const DetailSetup &setup = detail(m_view, currentDetailTab());
    btnChangeAccess->setVisible(setup.changeAccess);
    NamedQuery *q = detailQuery();
    btnChangeAccess->setEnabled(setup.changeAccess && m_commands.contains(btnChangeAccess->objectName()) && q
                                && q->isActive() && !q->isEmpty());
}

// The two activity menu items take their captions from the current detail tab.
void TfrmDorvalen::setActivityCaptions(const DetailSetup &setup)
{
    Aktivnost1->setText(setup.assignCaption);
    Aktivnost2->setText(setup.unassignCaption);
}

// A person-panel tab closes qPersonsZones instead of binding the detail grid; any other tab binds
// and opens its own query.
void TfrmDorvalen::applyDetailTab(const DetailSetup &setup)
{
    m_rightPanel->setCurrentWidget(setup.personPanel ? m_personPanel : m_detailPanel);
    if (setup.personPanel)
        dmMain->qPersonsZones->close();
    else
        bindDetail(setup, true);
    updateChangeAccess();
    setActivityCaptions(setup);
}

void TfrmDorvalen::fillDetailTabs(View view)
{
    // Filling the detail tabs must not run the detail handler half-way.
    const QSignalBlocker block(tabDetails);
    // Tabs are removed from the front until none is left.
    while (tabDetails->count() > 0)
        tabDetails->removeTab(0);
    for (const DetailSetup &d : detailsOf(view))
        tabDetails->addTab(d.tab);
    // Under the blocker this emits nothing, so callers must apply the first tab themselves, as
    // tabMainChange and openLists do.
    tabDetails->setCurrentIndex(0);
}

// An index outside masters() is ignored. m_changingView stays true for the whole switch, so
// masterFocusChanged does nothing while the master is closed, reopened and moved. The detail tabs
// are filled first so that currentDetailTab names a tab of the new view; the detail is applied
// only after the master is open, because bindDetail reads its ID.
void TfrmDorvalen::tabMainChange(int index)
{
    if (index < 0 || index >= masters().size())
        return;
    m_changingView = true;
    m_view = masters().at(index).view;
    const MasterSetup &setup = master(m_view);

    fillDetailTabs(m_view);

    NamedQuery *q = masterQuery();
    m_master->setCellSelection(false);
    // Row numbers are drawn only in the Persons view.
    m_master->setRowNumbers(m_view == View::Persons);
    guarded([&] {
        q->close();
        m_master->bind(modelOf(q));
        SetColumns(m_master, q, setup.columns);
        q->open();
    });
    applyDetailTab(detail(m_view, currentDetailTab()));
    if (q->isActive() && !q->isEmpty())
        guarded([q] { q->first(); });
    m_changingView = false;
}

void TfrmDorvalen::tabDetailsChange(int index)
{
    if (index < 0)
        return;
    const DetailSetup &setup = detail(m_view, currentDetailTab());
    // In the Zones view a tab change only renames the activity items; the panel and the detail
    // grid stay as they are.
    if (m_view == View::Zones) {
        setActivityCaptions(setup);
        return;
    }
    applyDetailTab(setup);
}

void TfrmDorvalen::masterFocusChanged()
{
    // Skipped during a view switch, because tabMainChange applies the detail itself.
    if (m_changingView)
        return;
    m_master->setCellSelection(false);
    const DetailSetup &setup = detail(m_view, currentDetailTab());
    if (setup.query.isEmpty())
        return; // the person panel and the media IDs follow the person by themselves
    bindDetail(setup, true);
    updateChangeAccess();
}

int TfrmDorvalen::focusedMasterIndex() const
{
    NamedQuery *q = masterQuery();
    // Returns -1 when the master query is closed.
    return q->isActive() ? q->currentRow() : -1;
}

// The index is clamped to the last row. For example, focus on row 9 with 5 rows after requery
// moves to row 4. A negative index leaves the row where requery put it. The detail is then rebound
// to the new master row.
void TfrmDorvalen::restoreMasterFocus(int index)
{
    NamedQuery *q = masterQuery();
    if (q->isActive() && !q->isEmpty() && index >= 0)
        guarded([&] { q->moveTo(std::min(index, q->rowCount() - 1)); });
    const DetailSetup &setup = detail(m_view, currentDetailTab());
    if (!setup.query.isEmpty()) {
        bindDetail(setup, true);
        updateChangeAccess();
    }
}

// A closed query is not opened. Only the current master query keeps its focused row, and a failed
// requery skips the restore.
void TfrmDorvalen::rereadMaster(NamedQuery *query)
{
    if (!query->isActive())
        return;
    const int index = query == masterQuery() ? focusedMasterIndex() : -1;
    if (!guarded([query] { query->requery(); }))
        return;
    if (query == masterQuery())
        restoreMasterFocus(index);
}

// Fills the person panel from the current row of qPersons, and clears the fields and photo when
// there is no current row. The five field names must stay in the order of m_personFields built in
// buildPersonPanel.
void TfrmDorvalen::showFocusedPerson()
{
    NamedQuery *q = dmMain->qPersons;
    const bool has = q->isActive() && !q->isEmpty() && q->currentRow() >= 0;
    const QString fields[5] = {QStringLiteral("ID"), QStringLiteral("Prezime"), QStringLiteral("Ime"),
                               QStringLiteral("Sektor"), QStringLiteral("PinKod")};
    QPixmap photo;
    guarded([&] {
        for (int i = 0; i < 5; ++i) {
            m_personFields[i]->setText(has ? q->asString(fields[i]) : QString());
            // A long department name shows its beginning, not its end; the whole of it on hovering.
            m_personFields[i]->setCursorPosition(0);
            m_personFields[i]->setToolTip(m_personFields[i]->text());
        }
        if (has)
            photo.loadFromData(q->asBytes(QStringLiteral("Fotografija")));
    });
    // The photo stays null when the bytes are empty or not an image, or when a DbError interrupts
    // the step. A loaded photo is fitted to the label keeping its proportions: 240x240 into
    // 120x150 gives 120x120.
    m_photo->setPixmap(photo.isNull() ? QPixmap()
                                      : photo.scaled(m_photo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmDorvalen::showMasterContextMenu(const QPoint &pos)
{
    if (m_view != View::Persons)
        return;
    // pos is in viewport coordinates and is mapped to global for the popup.
    m_masterMenu->popup(m_master->viewport()->mapToGlobal(pos));
}

/*
 * A table view over a NamedQueryModel that sorts and filters through its own proxy, GridRows, and
 * the filter editors of its header, while the model's selection model stays the one record of
 * focus and selection. Changes made in the view are copied into the model's selection model;
 * changes of the model's current row come back through modelCurrentChanged and restoreFromModel,
 * and m_restoring keeps the copies from echoing back. bind() attaches the model; each time the
 * columns are replaced, the sort is cleared, the filter editors are rebuilt and media ID columns
 * get a fixed width. The grid also edits cells in place through a cell writer, exports to CSV from
 * its menus and draws row icons and numbers in its icon column.
 */
#include "widgets/DataGrid.h"

#include "widgets/FilterHeader.h"
#include "widgets/ListExport.h"
#include "widgets/ListTexts.h"
#include "widgets/RowIcons.h"
#include "db/NamedQuery.h"
#include "db/NamedQueryModel.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <set>

DataGrid::DataGrid(bool multiSelect, QWidget *parent)
    : QTableView(parent), m_rows(new GridRows(this)), m_header(new FilterHeader(this)),
      m_cellsOnDoubleClick(!multiSelect)
{
    setHorizontalHeader(m_header);
    // A header click sorts; it does not select the column.
    disconnect(m_header, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(m_header, &QHeaderView::sectionEntered, this, nullptr);
    // The view's model is always the proxy; a bound query model is only its source.
    setModel(m_rows);

    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_header->setSectionResizeMode(QHeaderView::Stretch);
    m_header->setHighlightSections(false);
    m_header->setSectionsClickable(true);
    m_header->setSortIndicatorShown(true);
    // Column -1: the list starts unsorted.
    m_header->setSortIndicator(-1, Qt::AscendingOrder);
    // The icon column gets no filter editor.
    m_header->setFilterable([this](int column) { return !isIconColumn(column); });
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, &DataGrid::showColumnMenu);
    connect(m_header, &QHeaderView::sortIndicatorChanged, this, &DataGrid::sortIndicatorChanged);
    connect(m_header, &FilterHeader::filterEdited, this, [this](int column, const QString &text) {
        m_rows->setFilter(column, text);
        // A changed filter may hide the focused record, so the first row shown may take the focus.
        restoreFromModel(true);
    });
    // The filter editors follow the columns when the grid scrolls sideways.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_header, &FilterHeader::placeEditors);
    connect(m_rows, &GridRows::columnsReplaced, this, &DataGrid::columnsReplaced);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::viewCurrentChanged);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &DataGrid::viewSelectionChanged);
    // Every list gets this delegate on column 0; it draws icons only when that column's header is
    // " ".
    setItemDelegateForColumn(0, new RowIconDelegate(this));
}

void DataGrid::bind(NamedQueryModel *model)
{
    // Binding the same model again would add a second connection, so it is skipped.
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model->selectionModel(), nullptr, this, nullptr);
    m_model = model;
    m_rows->setSourceModel(model);
    // Clears the sort indicator, rebuilds the filter editors and refits the media ID columns for
    // the new columns.
    columnsReplaced();
    // Hidden columns belong to the column setup they were hidden in.
    for (int c = 0; model && c < model->columnCount(); ++c)
        setColumnHidden(c, false);
    if (!model)
        return;
    connect(model->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::modelCurrentChanged);
    restoreFromModel(false);
}

bool DataGrid::isIconColumn(int column) const
{
    // The icon column is told apart by its header text, a single space.
    return m_rows->headerData(column, Qt::Horizontal).toString() == QLatin1String(" ");
}

void DataGrid::columnsReplaced()
{
    {
        // Blocked, so clearing the indicator does not reach sortIndicatorChanged and sort the rows
        // again.
        const QSignalBlocker block(m_header);
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
    }
    // Each new editor starts with the proxy's current filter for its column.
    m_header->rebuildEditors([this](int column) { return m_rows->filter(column); });
    fitMediaIdColumns();
}

bool DataGrid::holdsMediaId(const QString &field)
{
    // "IDNo" and the forms derived from it ("UpisaniIDNo").
    return field.endsWith(QLatin1String("IDNo"), Qt::CaseInsensitive)
           || field.compare(QLatin1String("IDNoSaPinKodom"), Qt::CaseInsensitive) == 0;
}

int DataGrid::mediaIdWidth() const
{
    int widest = 0;
    for (QChar digit : QStringLiteral("0123456789ABCDEF"))
        widest = std::max(widest, fontMetrics().horizontalAdvance(digit));
    // The cell's text margins on both sides, and a little air.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Sixteen of the widest hex digit plus the margins: with a widest digit of 7 px and a style
    // margin of 2, the width is 16 × 7 + 2 × 3 + 8 = 126 px.
    return 16 * widest + 2 * margin + 8;
}

void DataGrid::fitMediaIdColumns()
{
    // Columns fixed before go back to stretching, since the new column setup may not hold media
    // IDs in them.
    for (int c : std::as_const(m_mediaIdColumns)) {
        // An old column index may lie beyond the new column count.
        if (c < m_header->count())
            m_header->setSectionResizeMode(c, QHeaderView::Stretch);
    }
    m_mediaIdColumns.clear();
    for (int c = 0; m_model && c < m_model->columnCount(); ++c) {
        if (!holdsMediaId(m_model->fieldAt(c)))
            continue;
        m_header->setSectionResizeMode(c, QHeaderView::Fixed);
        setColumnWidth(c, mediaIdWidth());
        m_mediaIdColumns.append(c);
    }
}

QList<int> DataGrid::selectedQueryRows() const
{
    std::set<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        rows.insert(queryRow(index.row()));
    // Several selected cells of one row give one entry, in ascending order; rows that map to no
    // query row, given as -1, are dropped.
    rows.erase(-1);
    return QList<int>(rows.begin(), rows.end());
}

void DataGrid::sortBy(int column, Qt::SortOrder order)
{
    // Setting the indicator emits sortIndicatorChanged, which does the sorting.
    m_header->setSortIndicator(column, order);
}

void DataGrid::setFilterText(int column, const QString &text)
{
    // A column without a filter editor ignores the text.
    if (FilterEdit *edit = filterEditor(column))
        edit->setText(text);
}

FilterEdit *DataGrid::filterEditor(int column) const
{
    return m_header->editor(column);
}

void DataGrid::setLookup(int column, GridRows::Lookup lookup)
{
    m_rows->setLookup(column, std::move(lookup));
    // A lookup may change the text shown, and so the order and filtering, so the selection is
    // mapped into the view again.
    restoreFromModel(false);
}

void DataGrid::sortIndicatorChanged(int column, Qt::SortOrder order)
{
    if (column >= 0 && isIconColumn(column)) {
        // The icon column cannot be sorted: the indicator goes back to the proxy's sort column
        // without sorting again.
        const QSignalBlocker block(m_header);
        m_header->setSortIndicator(m_rows->sortColumn(), m_rows->sortOrder());
        return;
    }
    m_rows->sort(column, order);
    // Rows move when sorted, so the selection is taken again from the model.
    restoreFromModel(false);
}

void DataGrid::restoreFromModel(bool focusFirstWhenHidden)
{
    if (!m_model)
        return;
    QItemSelectionModel *own = m_model->selectionModel();
    const QModelIndex current = m_rows->mapFromSource(own->currentIndex());
    // While the view is set from the model, the view's signals must not be copied back into the
    // model.
    m_restoring = true;
    selectionModel()->select(m_rows->mapSelectionFromSource(own->selection()), QItemSelectionModel::ClearAndSelect);
    if (current.isValid())
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    m_restoring = false;
    if (current.isValid()) {
        scrollTo(current);
        return;
    }
    // The focused record is filtered out: the first one shown takes the focus, unless
    // moving would post a row being edited.
    NamedQuery *query = m_model->query();
    // Only a query in Browse moves; the new current index goes through viewCurrentChanged and
    // moves the model, and so the query, to the first row shown.
    if (focusFirstWhenHidden && m_rows->rowCount() > 0 && query->state() == NamedQuery::Browse)
        setCurrentIndex(m_rows->index(0, std::max(own->currentIndex().column(), 0)));
}

void DataGrid::viewCurrentChanged(const QModelIndex &current)
{
    if (!m_model || m_restoring)
        return;
    const QModelIndex source = m_rows->mapToSource(current);
    QItemSelectionModel *own = m_model->selectionModel();
    // An index already current in the model stops here, so the copy does not go back and forth
    // with modelCurrentChanged.
    if (!source.isValid() || own->currentIndex() == source)
        return;
    own->setCurrentIndex(source, QItemSelectionModel::NoUpdate);
}

void DataGrid::viewSelectionChanged()
{
    if (!m_model || m_restoring)
        return;
    m_model->selectionModel()->select(m_rows->mapSelectionToSource(selectionModel()->selection()),
                                      QItemSelectionModel::ClearAndSelect);
}

void DataGrid::modelCurrentChanged(const QModelIndex &current)
{
    const QModelIndex shown = m_rows->mapFromSource(current);
    // A record hidden by the filter leaves the list without focus or selection.
    if (!shown.isValid()) {
        // The query moved to a row the filter hides: nothing in the list is focused.
        m_restoring = true;
        selectionModel()->clear();
        m_restoring = false;
        return;
    }
    // Moving within the same row keeps the column and a selection of several rows.
    if (currentIndex().row() == shown.row())
        return;
    const QModelIndex target = m_rows->index(shown.row(), std::max(currentIndex().column(), 0));
    // The whole row is selected; viewCurrentChanged then finds the model already on it and does
    // nothing.
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DataGrid::setCellWriter(GridRows::CellWriter writer)
{
    // Without a writer, cell selection changes only how cells are selected, not whether they can
    // be edited.
    m_hasCellWriter = bool(writer);
    m_rows->setCellWriter(std::move(writer));
}

void DataGrid::setCellSelection(bool on)
{
    // Switching back selects the current row; staying in row selection keeps a
    // selection of several rows.
    if (on == cellSelection())
        return;
    // In cell selection a grid with a writer edits on a double-click, the edit key or any typed
    // key.
    setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    if (m_hasCellWriter) {
        m_rows->setEditable(on);
        setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed
                           : QAbstractItemView::NoEditTriggers);
    }
    // Back in row selection, only the current row stays selected.
    if (!on && currentIndex().isValid())
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int DataGrid::visibleNumber(int row) const
{
    // rowAt(0) is -1 when no row is shown. Numbers count from the top row in view: with row 10 at
    // the top, row 12 gets 3.
    const int top = rowAt(0);
    return row - std::max(top, 0) + 1;
}

void DataGrid::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // The placeholder shows when the proxy has no rows, whether the query is empty or the filter
    // hides every row.
    if (model()->rowCount() > 0)
        return;
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::PlaceholderText));
    p.drawText(viewport()->rect().adjusted(0, 12, 0, 0), Qt::AlignHCenter | Qt::AlignTop, ListTexts::NoData);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler runs first; in row selection with a writer no edit trigger is set, so the
    // double-click that switches to cell selection opens no editor.
    QTableView::mouseDoubleClickEvent(event);
    if (m_cellsOnDoubleClick)
        setCellSelection(true);
}

QString DataGrid::exportCsv()
{
    QString name = window()->windowTitle().trimmed();
    // Characters not allowed in file names become "-": the title "Kartice 1/2" gives "Kartice
    // 1-2.csv", and an empty title gives "lista.csv".
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("-"));
    return ListExport::saveCsv(this, (name.isEmpty() ? QStringLiteral("lista") : name) + QStringLiteral(".csv"));
}

void DataGrid::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    connect(menu.addAction(ListExport::CommandText), &QAction::triggered, this, &DataGrid::exportCsv);
    menu.exec(event->globalPos());
}

void DataGrid::showColumnMenu(const QPoint &pos)
{
    // A grid without columns shows no menu.
    if (model()->columnCount() == 0)
        return;
    QMenu menu(this);
    menu.setTitle(ListTexts::Customization);
    menu.addSection(ListTexts::HiddenColumns);
    for (int c = 0; c < model()->columnCount(); ++c) {
        QAction *action = menu.addAction(model()->headerData(c, Qt::Horizontal).toString());
        action->setCheckable(true);
        // A checked entry is a shown column; toggling it also moves the filter editors to the
        // columns still shown.
        action->setChecked(!isColumnHidden(c));
        connect(action, &QAction::toggled, this, [this, c](bool shown) {
            setColumnHidden(c, !shown);
            m_header->placeEditors();
        });
    }
    menu.addSeparator();
    connect(menu.addAction(ListExport::CommandText), &QAction::triggered, this, &DataGrid::exportCsv);
    menu.exec(m_header->mapToGlobal(pos));
}

RowIconDelegate::RowIconDelegate(DataGrid *grid)
    : QStyledItemDelegate(grid), m_grid(grid)
{
}

void RowIconDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Only the column " " carries the icons; a list without it paints as usual.
    if (index.model()->headerData(index.column(), Qt::Horizontal).toString() != QLatin1String(" ")) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Background and selection as any cell, without the cell's own text.
    QStyleOptionViewItem plain = option;
    // The cell's style is filled from the model and its text then dropped, leaving only the
    // background and the selection.
    initStyleOption(&plain, index);
    plain.text.clear();
    QStyle *style = plain.widget ? plain.widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);

    // The icon sits 1 px inside the cell's corner and is chosen by the cell's query row, not by
    // its view row.
    painter->drawPixmap(option.rect.topLeft() + QPoint(1, 1),
                        RowIcons::icon(m_grid->iconFor(m_grid->queryRow(index.row()))));
    if (m_grid->rowNumbers()) {
        // The number starts 20 px to the right, after the icon.
        const QRect numberRect(option.rect.left() + 20, option.rect.top() + 1, option.rect.width() - 20,
                               option.rect.height() - 1);
        painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                     : QPalette::Text));
        painter->setFont(QFont(QStringLiteral("monospace"), option.font.pointSize()));
        // Right-aligned in four places: row 7 shows as "   7".
        painter->drawText(numberRect, Qt::AlignLeft | Qt::AlignTop,
                          QString::asprintf("%4d", m_grid->visibleNumber(index.row())));
    }
}

/*
 * A modal window showing the controllers from qControllers and, below them, the touch contacts
 * with their access points from viewDorvKontroleri_tackePristupa. Each list reaches its DataGrid
 * through a NamedQueryModel. Both queries are read again when the window is shown by the program
 * or gets the activation back, and after each add, edit, delete, link or unlink, keeping the
 * focused controller and contact by their IDs. Adding and editing go through ControllerDialogs,
 * which work on the same qControllers query; deleting and unlinking call DeleteController and
 * UnlinkContact directly. Read failures raise one error box until a read succeeds, and done closes
 * both queries.
 */
#include "controllers/uControllers.h"

#include "controllers/ControllerDialogs.h"
#include "controllers/ControllerRecords.h"
#include "controllers/QueryRows.h"
#include "db/DbError.h"
#include "db/NamedQuery.h"
#include "db/NamedQueryModel.h"
#include "db/uDMGZ.h"
#include "link/devices/ControllersCatalogue.h"
#include "widgets/DataGrid.h"
#include "widgets/MessageBoxes.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {

const QString DeleteQuestionText = QStringLiteral("Jeste li sigurni da želite da izbrišete odabrani kontroler?");
const QString DeleteErrorText = QStringLiteral("Greška u unosu, podaci nisu izbrisani.");
const QString LinkErrorText = QStringLiteral("Greska u unosu, podaci nisu dodati u bazu.");
// These field names serve both as grid columns and as the keys by which rows are found again after
// a reread.
const QString IDKontrolera = QStringLiteral("IDKontrolera");
const QString IDKontakta = QStringLiteral("IDKontakta");

QPushButton *button(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    // Without autoDefault, Enter does not press whichever side button last had focus.
    b->setAutoDefault(false);
    return b;
}

QVBoxLayout *buttonColumn(std::initializer_list<QPushButton *> buttons)
{
    auto *column = new QVBoxLayout;
    for (QPushButton *b : buttons)
        column->addWidget(b);
    // The stretch keeps the buttons at the top of their column.
    column->addStretch();
    return column;
}

} // namespace

TfrmControllers::TfrmControllers(TdmGZ &gz, ControllerDialogs &dialogs, QWidget *parent)
    : QDialog(parent), gridControllers(new DataGrid(false, this)), gridContacts(new DataGrid(false, this)),
      m_gz(gz), m_dialogs(dialogs), frmLink(new TfrmLinkTouchContact_AccessPoint(gz, this)),
      m_controllersModel(new NamedQueryModel(gz.qControllers, this)),
      m_contactsModel(new NamedQueryModel(gz.viewDorvKontroleri_tackePristupa, this)), lblCount(new QLabel(this))
{
    setObjectName(QStringLiteral("frmControllers"));
    setWindowTitle(QStringLiteral("Kontroleri i registraciona mesta"));
    setModal(true);

    gridControllers->setObjectName(QStringLiteral("gridControllers"));
    // Pairs of query field and column header, shown in this order.
    m_controllersModel->setColumns({{IDKontrolera, QStringLiteral("ID Kontrolera")},
                                    {QStringLiteral("Naziv"), QStringLiteral("Naziv")},
                                    {QStringLiteral("Tip"), QStringLiteral("Tip")},
                                    {QStringLiteral("Kompjuter"), QStringLiteral("Računar")},
                                    {QStringLiteral("ComPort"), QStringLiteral("COM port")}});
    gridControllers->bind(m_controllersModel);
    gridContacts->setObjectName(QStringLiteral("gridContacts"));
    m_contactsModel->setColumns({{QStringLiteral("RBTouchKontakta"), QStringLiteral("RB kontakta")},
                                 {QStringLiteral("IDTackePristupa"), QStringLiteral("ID tačke pristupa")},
                                 {QStringLiteral("Naziv"), QStringLiteral("Naziv")}});
    gridContacts->bind(m_contactsModel);
    // The footer: the number of controllers.
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setFrameShape(QFrame::StyledPanel);
    lblCount->setContentsMargins(6, 2, 6, 2);
    // Each reread resets the query, so the footer count follows every reopen without being set by
    // hand.
    connect(gz.qControllers, &NamedQuery::reset, this, &TfrmControllers::showCount);
    for (NamedQueryModel *model : {m_controllersModel, m_contactsModel})
        connect(model, &NamedQueryModel::failed, this, &TfrmControllers::showReadError);
    // Failures of the contacts view itself, as well as of both models, go to showReadError.
    connect(gz.viewDorvKontroleri_tackePristupa, &NamedQuery::failed, this, &TfrmControllers::showReadError);

    QPushButton *btnNew = button(QStringLiteral("btnNew"), QStringLiteral("Dodaj"), this);
    QPushButton *btnEdit = button(QStringLiteral("btnEdit"), QStringLiteral("Izmeni"), this);
    QPushButton *btnDelete = button(QStringLiteral("btnDelete"), QStringLiteral("Izbriši"), this);
    QPushButton *Button1 = button(QStringLiteral("Button1"), QStringLiteral("Poveži kontakt i tačku pristupa"), this);
    QPushButton *Button2 = button(QStringLiteral("Button2"), QStringLiteral("Poništi postojeću vezu"), this);
    QPushButton *btnOK = button(QStringLiteral("btnOK"), QStringLiteral("Zatvori"), this);
    connect(btnNew, &QPushButton::clicked, this, &TfrmControllers::btnNewClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmControllers::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmControllers::btnDeleteClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmControllers::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TfrmControllers::Button2Click);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *catalogue = new QVBoxLayout;
    catalogue->setSpacing(0);
    catalogue->addWidget(gridControllers);
    catalogue->addWidget(lblCount);
    auto *upper = new QHBoxLayout;
    upper->addLayout(catalogue, 1);
    upper->addLayout(buttonColumn({btnNew, btnEdit, btnDelete}));

    auto *contacts = new QGroupBox(QStringLiteral("Touch kontakti kontrolera i dodeljene tačke pristupa"), this);
    contacts->setObjectName(QStringLiteral("grpContacts"));
    auto *lower = new QHBoxLayout(contacts);
    lower->addWidget(gridContacts, 1);
    // Keeps the long label of this button from being cut off by the grid beside it.
    Button1->setMinimumWidth(Button1->sizeHint().width());
    lower->addLayout(buttonColumn({Button1, Button2}));

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);

    auto *layout = new QVBoxLayout(this);
    // The controllers take three parts of the height and the contacts group two.
    layout->addLayout(upper, 3);
    layout->addWidget(contacts, 2);
    layout->addLayout(bottom);
    resize(760, 560);
    // Sets the count once before the first reset of the query.
    showCount();
}

void TfrmControllers::showEvent(QShowEvent *event)
{
    // Only a show asked for by the program rereads; a show coming from the window system, such as
    // restoring a minimized window, does not.
    if (!event->spontaneous())
        reopenControllers(focusedControllerId());
    QDialog::showEvent(event);
}

void TfrmControllers::changeEvent(QEvent *event)
{
    // Back from another window or program: show what is stored now.
    if (event->type() == QEvent::ActivationChange && isVisible() && isActiveWindow())
        reopenControllers(focusedControllerId());
    QDialog::changeEvent(event);
}

void TfrmControllers::done(int result)
{
    // The contacts view is closed before the controllers, the reverse of the order in which
    // reopenControllers opens them.
    m_gz.viewDorvKontroleri_tackePristupa->close();
    m_gz.qControllers->close();
    QDialog::done(result);
}

QString TfrmControllers::focusedControllerId() const
{
    NamedQuery &q = *m_gz.qControllers;
    // Empty when the query is closed or has no current row.
    return q.isActive() && q.currentRow() >= 0 ? q.asString(IDKontrolera) : QString();
}

void TfrmControllers::reopenControllers(const QString &focusId)
{
    NamedQuery &controllers = *m_gz.qControllers;
    // Taken before the queries close, since closing loses the current contact.
    const std::optional<TouchContact> contact = focusedContact();
    reading([&] {
        m_gz.viewDorvKontroleri_tackePristupa->close();
        controllers.close();
        // The contacts view is opened only after the controllers, and closed before them above.
        controllers.open();
        m_gz.viewDorvKontroleri_tackePristupa->open();
        const int row = rowWhere(controllers, IDKontrolera, focusId);
        if (row >= 0)
            controllers.moveTo(row);
        // With no focused contact the lookup is made for ID 0.
        focusContact(contact ? contact->id : 0);
    });
}

void TfrmControllers::reopenContacts(int focusId)
{
    reading([&] {
        m_gz.viewDorvKontroleri_tackePristupa->close();
        m_gz.viewDorvKontroleri_tackePristupa->open();
        focusContact(focusId);
    });
}

void TfrmControllers::focusContact(int id)
{
    NamedQuery &contacts = *m_gz.viewDorvKontroleri_tackePristupa;
    // IDs are compared as text, so contact 42 is looked up as "42".
    const int row = rowWhere(contacts, IDKontakta, QString::number(id));
    if (row >= 0)
        contacts.moveTo(row);
}

void TfrmControllers::reading(const std::function<void()> &read)
{
    try {
        read();
        // The flag is cleared only after a read that got through, so the next failure shows its
        // box again.
        m_readFailed = false;
    } catch (const DbError &) {
        showReadError();
    }
}

void TfrmControllers::showCount()
{
    lblCount->setText(QString::number(m_controllersModel->rowCount()));
}

// Once per failure: the message box takes the activation away, and getting it back
// reads the lists again.
void TfrmControllers::showReadError()
{
    // m_readFailed stays set until a read in reading succeeds.
    if (m_readFailed)
        return;
    m_readFailed = true;
    MessageBoxes::error(this, CatalogueReadErrorText);
}

void TfrmControllers::btnNewClick()
{
    // Taken before the dialog works on the shared query, so a cancelled add can return to the same
    // controller.
    const QString before = focusedControllerId();
    // Grid painting is paused while the dialog moves the shared query through insert and post.
    gridControllers->setUpdatesEnabled(false);
    const bool saved = m_dialogs.newController();
    gridControllers->setUpdatesEnabled(true);
    // A saved controller is focused by the ID it was saved under; otherwise the focus goes back to
    // the one focused before.
    reopenControllers(saved ? m_dialogs.savedId() : before);
}

void TfrmControllers::btnEditClick()
{
    const QString before = focusedControllerId();
    gridControllers->setUpdatesEnabled(false);
    // Same as adding, but through the dialog that edits the focused controller.
    const bool saved = m_dialogs.editFocused();
    gridControllers->setUpdatesEnabled(true);
    reopenControllers(saved ? m_dialogs.savedId() : before);
}

void TfrmControllers::btnDeleteClick()
{
    NamedQuery &q = *m_gz.qControllers;
    // Nothing to delete when the query is closed or empty.
    if (!q.isActive() || q.isEmpty())
        return;
    if (!MessageBoxes::question(this, DeleteQuestionText, true))
        return;
    try {
        DeleteController(m_gz);
    } catch (const DbError &) {
        MessageBoxes::error(this, DeleteErrorText);
    }
    // The lists are read again even after a failed delete; the focus is taken from where the query
    // stands after it.
    reopenControllers(focusedControllerId());
}

std::optional<TouchContact> TfrmControllers::focusedContact() const
{
    NamedQuery &q = *m_gz.viewDorvKontroleri_tackePristupa;
    if (!q.isActive() || q.currentRow() < 0)
        return std::nullopt;
    // The view names its controller field in lower case, unlike IDKontrolera in the controllers
    // query.
    return TouchContact{q.asInteger(IDKontakta), q.asString(QStringLiteral("idkontrolera")),
                        q.asString(QStringLiteral("RBTouchKontakta")), q.asString(QStringLiteral("IDTackePristupa"))};
}

void TfrmControllers::Button1Click()
{
    const std::optional<TouchContact> contact = focusedContact();
    // The contacts are read again only when linkContact returns true.
    if (contact && frmLink->linkContact(*contact))
        reopenContacts(contact->id);
}

void TfrmControllers::Button2Click()
{
    const std::optional<TouchContact> contact = focusedContact();
    if (!contact)
        return;
    try {
        UnlinkContact(m_gz, contact->id);
    } catch (const DbError &) {
        MessageBoxes::error(this, LinkErrorText);
    }
    // Read again whether unlinking failed or not, so the grid shows what is actually stored.
    reopenContacts(contact->id);
}

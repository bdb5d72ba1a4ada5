/*
 * A modal dialog that takes a media ID and shows who holds it now in a label and every past
 * assignment of it in a grid. The constructor prepares the history query, with parameters :IDNo
 * and :IDNoSaPinKodom and the newest VaziOd first, and binds it to the grid through a
 * NamedQueryModel; nothing is read until btnSearchClick. A search closes the history and parses
 * the input with MediaIdInput. It then reads the active holders directly with a forward-only
 * QSqlQuery on the main connection and reopens the history with the parsed ID; whether the history
 * came back empty picks the wording of the no-holder line. done closes the history whenever the
 * dialog ends.
 */
#include "admin/MediaHolderWindow.h"

#include "db/DbError.h"
#include "db/MediaIdInput.h"
#include "db/NamedQuery.h"
#include "db/NamedQueryModel.h"
#include "db/uDMProperties.h"
#include "widgets/DataGrid.h"
#include "widgets/MainBrowser.h"
#include "widgets/MessageBoxes.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// One format serves the grid's VaziOd and VaziDo columns and the since-date in the holder text, so
// both read alike.
const QString kDateFormat = NamedQuery::DateTimeFormat;

} // namespace

MediaHolderWindow::MediaHolderWindow(MainBrowser &browser, QWidget *parent)
    : QDialog(parent), m_browser(browser), m_mediaId(new QLineEdit(this)), m_holder(new QLabel(this)),
      m_grid(new DataGrid(false, this)),
      m_history(new NamedQuery(QStringLiteral("qMediaIDHolders"), browser.dataProperties().connMain, this))
{
    setObjectName(QStringLiteral("frmKoNosiMedij"));
    setWindowTitle(QStringLiteral("Ko nosi ovaj medij?"));
    setModal(true);
    resize(900, 420);

    // Every assignment of the key, the latest first; a PIN-bearing form finds its key.
    m_history->setText(QStringLiteral("SELECT IDNo, IDNoSaPinKodom, IDZaposlenog, Prezime, Ime, NazivSektora, VaziOd, VaziDo "
                                      "FROM viewMediaIDHist WHERE IDNo = :IDNo OR IDNoSaPinKodom = :IDNoSaPinKodom "
                                      "ORDER BY VaziOd DESC"));
    m_history->setDisplayFormat(QStringLiteral("VaziOd"), kDateFormat);
    m_history->setDisplayFormat(QStringLiteral("VaziDo"), kDateFormat);
    // The model lists seven of the query's eight columns; IDNoSaPinKodom is selected but not
    // shown.
    auto *model = new NamedQueryModel(m_history, this);
    model->setColumns({{QStringLiteral("IDNo"), QStringLiteral("IDNo")},
                       {QStringLiteral("IDZaposlenog"), QStringLiteral("ID osobe")},
                       {QStringLiteral("Prezime"), QStringLiteral("Prezime")},
                       {QStringLiteral("Ime"), QStringLiteral("Ime")},
                       {QStringLiteral("NazivSektora"), QStringLiteral("Sektor")},
                       {QStringLiteral("VaziOd"), QStringLiteral("Važi od")},
                       {QStringLiteral("VaziDo"), QStringLiteral("Važi do")}});
    m_grid->setObjectName(QStringLiteral("gridHistory"));
    m_grid->bind(model);

    m_mediaId->setObjectName(QStringLiteral("edtMediaID"));
    m_mediaId->setPlaceholderText(QStringLiteral("npr. A200000001B81C02"));
    m_holder->setObjectName(QStringLiteral("lblHolder"));
    m_holder->setWordWrap(true);
    m_holder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_holder->setMinimumHeight(48);
    m_holder->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Media ID:"), this));
    top->addWidget(m_mediaId, 1);
    auto *search = new QPushButton(QStringLiteral("Traži"), this);
    search->setObjectName(QStringLiteral("btnSearch"));
    // As the dialog's default button, it runs the search when Enter is pressed in the ID field.
    search->setDefault(true);
    top->addWidget(search);
    layout->addLayout(top);
    layout->addWidget(m_holder);
    layout->addWidget(new QLabel(QStringLiteral("Istorija dodela:"), this));
    layout->addWidget(m_grid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    auto *close = new QPushButton(QStringLiteral("Zatvori"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(close);
    layout->addLayout(bottom);

    connect(search, &QPushButton::clicked, this, &MediaHolderWindow::btnSearchClick);
    // Accept ends in done, so closing also closes the history query.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

QString MediaHolderWindow::holderText() const
{
    return m_holder->text();
}

void MediaHolderWindow::done(int result)
{
    // Reject ends here too, as accept does, so the history query never stays open after the dialog
    // closes.
    m_history->close();
    QDialog::done(result);
}

void MediaHolderWindow::btnSearchClick()
{
    // Closed first, so that input that fails parsing, or a read that fails, does not leave the
    // previous key's history open.
    m_history->close();
    const MediaIdInput input = MediaIdInput::parse(m_mediaId->text());
    // An empty mediaId means parse rejected the text; its note is then the whole answer and no
    // query runs.
    if (input.mediaId.isEmpty()) {
        m_holder->setText(input.note);
        return;
    }
    QStringList lines;
    // A note that comes with a usable ID heads the answer.
    if (!input.note.isEmpty())
        lines.append(input.note);
    try {
        DbConnection *connection = m_browser.dataProperties().connMain;
        connection->open();
        QSqlQuery q(connection->database());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT IDNo, IDZaposlenog, Prezime, Ime, NazivSektora, VaziOd FROM viewMediaIDActive "
                                 "WHERE IDNo = ? OR IDNoSaPinKodom = ? ORDER BY VaziOd"));
        // The same value goes to both placeholders, so the typed key matches either the plain
        // column or the PIN-bearing column.
        q.bindValue(0, input.mediaId);
        q.bindValue(1, input.mediaId);
        if (!q.exec())
            throw DbError(q.lastError().text());
        bool held = false;
        while (q.next()) {
            held = true;
            const QString key = q.value(0).toString();
            // A matched IDNo that differs from the typed text, ignoring case, came through
            // IDNoSaPinKodom. For example, typed X matching row IDNo Y adds "X je oblik sa PIN
            // kodom medija Y." before the holder line.
            if (key.compare(input.mediaId, Qt::CaseInsensitive) != 0)
                lines.append(QStringLiteral("%1 je oblik sa PIN kodom medija %2.").arg(input.mediaId, key));
            // The sector part, with its leading comma, is dropped for an empty NazivSektora,
            // giving "(ID 17)" instead of "(ID 17, sektor Prodaja)".
            const QString department = q.value(4).toString();
            lines.append(QStringLiteral("Medij %1 nosi %2 %3 (ID %4%5), od %6.")
                             .arg(key, q.value(2).toString(), q.value(3).toString(), q.value(1).toString(),
                                  department.isEmpty() ? QString() : QStringLiteral(", sektor ") + department,
                                  q.value(5).toDateTime().toString(kDateFormat)));
        }
        m_history->setParameter(QStringLiteral("IDNo"), input.mediaId);
        m_history->setParameter(QStringLiteral("IDNoSaPinKodom"), input.mediaId);
        m_history->open();
        // With no active holder, an empty history means the key was never assigned, and a
        // non-empty one means every assignment has ended.
        if (!held)
            lines.append(m_history->isEmpty() ? QStringLiteral("Medij %1 nije dodeljen nikome.").arg(input.mediaId)
                                              : QStringLiteral("Medij %1 trenutno niko ne nosi.").arg(input.mediaId));
    } catch (const DbError &e) {
        // The error box does not end the method, so any lines gathered before the failure still
        // reach the label.
        MessageBoxes::error(this, e.text());
    }
    m_holder->setText(lines.join(u'\n'));
}

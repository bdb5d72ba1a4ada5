#pragma once

#include "link/sync/ControllerJob.h"
#include "link/sync/MemoryCommands.h"
#include "link/transport/ReplyConsumers.h"
#include "tools/LeftOutNotice.h"
#include "widgets/FixedDialog.h"

#include <QHash>
#include <QMap>
#include <QPointer>
#include <QTimer>

class AllControllersRun;
class CommandLink;
class QComboBox;
class QPushButton;
class QTableView;
class SlotTableModel;
class TDevice;
class TDeviceTable;
class TdmGZ;
class TdmMain;
class TfrmNewIDtoWrite;

// "Čitanje/pisanje u kontrolere": one configured controller's table slot by slot, what
// the controller holds (its controller image) beside what the database says it should
// hold (its database image). Reads, compares, sorts, edits by hand, writes and erases.
// The controller's answers arrive through the reply dispatch: every "RE" answer, and
// "WE" answers while the window is shown.
class TfrmUredjaji_citanje : public FixedDialog, public TableReaderReplyConsumer
{
    Q_OBJECT

public:
    TfrmUredjaji_citanje(TDeviceTable &devices, TdmMain &dmMain, TdmGZ &dmGZ, QWidget *parent = nullptr);
    ~TfrmUredjaji_citanje() override;

    // The command link the commands go through; the window registers with its dispatch.
    void setLink(CommandLink *link);
    // The warning of media IDs left out, shared with the write to every controller.
    void setLeftOutNotice(LeftOutNotice *notice) { m_notice = notice ? notice : &m_ownNotice; }

    // TableReaderReplyConsumer
    bool isShown() const override { return m_shown; }
    void callbackcitanje(TStringqueue &ReplyTokens) override;
    void callbackpisanje(TStringqueue &ReplyTokens) override;
    // busy: only "Prekini čitanje/pisanje" stays enabled; not busy: every control but it.
    void ZasiviDugmad(bool busy) override;

    // The rows of the selected device, every one checked, the controller column empty.
    void kreirajpraznutabelu();
    // Device change: the empty table, then, once the device has been compared, the
    // controller column from its controller image, every row compared.
    void cb1PropertiesChange();
    // Compares the two media-ID cells of row r and brings it into view (within
    // ScrollIntervalMs).
    void uporedipodatke(int r);
    // The end of an operation: the device counts as compared, every control comes back.
    void finishOperation();

    // The commands, by component.
    void Button2Click();
    void btn1Click();
    void btn2Click();
    void ButtonPisisveClick();
    void ButtonpisisveusveClick();
    void ButtonBrisiredizuredjajaClick();
    void ButtonbrisisveizuredjajaClick();
    void btn3Click();
    void ButtonSortClick();
    void ButtonManualeditClick();
    void Button1Click();
    void Button8Click();
    void Button9Click();
    void Button7Click();

    bool singleSlot() const { return m_singleSlot; }
    // A command over every controller of the table is running on the controller engine.
    bool allControllersRunning() const;

    static constexpr int ScrollIntervalMs = 40;

protected:
    void opened() override;
    void done(int result) override;

private:
    struct Command;
    static const Command Commands[];
    // The buttons that "Sortiraj" gives back.
    void enableAfterSort();

    TDevice *selectedDevice() const;
    int selectedSlot() const;
    // The selected row of the list, or -1 after telling the operator with text.
    int selectedRow(const QString &text);
    // "ID Prezime Ime" of the media ID's holder. Looked up once per operation: a whole
    // table asks for the same media IDs again as its answers come in.
    QString person(const QString &mediaId);
    void takeAnswer(TStringqueue &tokens, QLatin1String kind);
    void ignoreAnswer(const QString &address, const QString &value);
    // Starts an operation that runs with the controls grayed out.
    void beginOperation(bool singleSlot);
    // Watches the operation of the selected device for slotCount slots: a controller that
    // stays silent for the engine's time-out is named and the controls come back.
    void watchAnswers(int slotCount);
    void silenceTimedOut();
    // The commands over every controller of the table, on the controller engine.
    void startAllControllers(const QList<int> &deviceSlots, SyncCommand command, const QString &title);
    void allControllersFinished();
    // The rows "Piši čekirane u sve kontrolere" writes into the device of slot: the
    // checked rows of the one shown; of another, those that differ once it has been
    // compared, every row before.
    QList<int> rowsToWrite(int slot) const;
    // Tells the operator what went wrong; a grayed operation that queued nothing ends.
    void report(const MemoryCommandResult &result, bool grayed);
    void loadDatabaseImages();
    // One pass of "Sortiraj": rows [from, to) against database cells in [searchFrom, searchTo).
    void sortPass(int from, int to, int searchFrom, int searchTo);
    void swapDatabaseCells(int i, int j);
    // The words the controllers confirmed since the last flush go into the database.
    void recordConfirmed();

    TDeviceTable &m_devices;
    TdmMain &m_dmMain;
    TdmGZ &m_dmGZ;
    QPointer<CommandLink> m_link;
    SlotTableModel *const m_model;
    TfrmNewIDtoWrite *const frmNewIDtoWrite;
    QComboBox *cb1;
    QTableView *l1;
    QHash<QString, QPushButton *> m_buttons;
    QPushButton *btn3 = nullptr;
    QHash<QString, QString> m_persons;
    QTimer m_scrollTimer;
    // The silence watch: restarted by every answer of the operation's device.
    QTimer m_silence;
    // The device the last operation was started on; its answers reach only its rows.
    int m_operationSlot = -1;
    // Slots of the watched operation still to answer.
    int m_slotsDue = 0;
    AllControllersRun *m_allRun = nullptr;
    LeftOutNotice m_ownNotice;
    LeftOutNotice *m_notice = &m_ownNotice;
    QString m_allTitle;
    int m_scrollRow = 0;
    bool m_shown = false;
    bool m_singleSlot = false;
    // By controller ID: words answered for ("RE" or "WE") and not yet recorded.
    QHash<QString, QMap<int, quint16>> m_confirmed;
};

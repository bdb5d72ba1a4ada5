#pragma once

#include "widgets/FixedDialog.h"

class QDateEdit;
class QLineEdit;
class QTimeEdit;
class TdmGZ;
class TdmMain;

// "Media ID": assigns a media ID to the person focused in the person list, from the
// chosen date and time on, and rebuilds the person's PIN-bearing media ID.
class TfrmNewMediaID : public FixedDialog
{
    Q_OBJECT

public:
    TfrmNewMediaID(TdmMain &dmMain, TdmGZ &dmGZ, QWidget *parent = nullptr);

    void btnOKClick();
    void btnClearDateClick();
    void btnTodayClick();

    // The texts the dialog stops on before a key is saved.
    static inline const QString kNotHexText =
        QStringLiteral("Neodgovarajuci MediaID. Mora sadrzati samo heksadecimalne cifre.");
    static QString checkByteQuestion(const QString &mediaID);
    // holder: the person the key is active for now, as "Prezime Ime (ID ...)".
    static QString movedKeyQuestion(const QString &mediaID, const QString &holder);

protected:
    void opened() override;

private:
    // False, after the error box, when the row could not be written.
    bool addAssignment(const QString &mediaID, const QString &personID);
    // A 16-digit key: refused when not hexadecimal, saved after a question when its check
    // byte does not match or another person holds it now.
    bool keyAccepted(const QString &mediaID, const QString &personID);
    bool dateCleared() const;

    TdmMain &m_dmMain;
    TdmGZ &m_dmGZ;
    QLineEdit *edtMediaID;
    QDateEdit *edtDate;
    QTimeEdit *edtTime;
};

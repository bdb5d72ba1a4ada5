#pragma once

#include <QDialog>

class DataGrid;
class MainBrowser;
class NamedQuery;
class QLabel;
class QLineEdit;

// "Ko nosi ovaj medij?": a media ID typed or pasted (plain or PIN-bearing form, any case)
// and who holds it now, since when, and every assignment of it.
class MediaHolderWindow : public QDialog
{
    Q_OBJECT

public:
    MediaHolderWindow(MainBrowser &browser, QWidget *parent);

    void btnSearchClick();

    QString holderText() const;
    DataGrid *grid() const { return m_grid; }

protected:
    void done(int result) override;

private:
    MainBrowser &m_browser;
    QLineEdit *m_mediaId;
    QLabel *m_holder;
    DataGrid *m_grid;
    NamedQuery *m_history;
};

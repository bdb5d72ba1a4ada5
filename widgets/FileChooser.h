#pragma once

#include <QString>

class QWidget;

// The one door to the file chooser. Tests switch it to scripted mode and give the name
// the operator would choose (an empty name: the chooser was cancelled); a chooser that
// opens with no scripted name is a fault of the test and ends it loudly.
class FileChooser
{
public:
    // A JPEG or BMP picture; empty when cancelled.
    static QString openImageFile(QWidget *parent, const QString &caption);
    // A file to read, of the kind filter names ("CSV (*.csv)"); empty when cancelled.
    static QString openFile(QWidget *parent, const QString &caption, const QString &filter);
    // A file to save into, proposed as suggestedName, of the kind filter names
    // ("CSV (*.csv)"); empty when cancelled.
    static QString saveFile(QWidget *parent, const QString &caption, const QString &suggestedName,
                            const QString &filter);

    static void setScripted(bool scripted);
    static void setNextFileName(const QString &fileName);
};

/*
 * Routes each file-chooser request either to a Qt file dialog or, in scripted mode, to a queue of
 * names given beforehand through setNextFileName, which are taken in the order they were given.
 * setScripted switches the mode and empties the queue, so names must be queued after it is called.
 */
#include "widgets/FileChooser.h"

#include <QFileDialog>
#include <QQueue>

namespace {

struct Script
{
    bool on = false;
    QQueue<QString> fileNames;
};

// A function-local static, created on first use and shared by every FileChooser call.
Script &script()
{
    static Script s;
    return s;
}

QString scriptedName(const QString &caption)
{
    Script &s = script();
    // An empty queue aborts the program through qFatal, naming the caption of the chooser that
    // asked.
    if (s.fileNames.isEmpty())
        qFatal("FileChooser: no scripted file name for \"%s\"", qPrintable(caption));
    return s.fileNames.dequeue();
}

} // namespace

QString FileChooser::openImageFile(QWidget *parent, const QString &caption)
{
    if (script().on)
        return scriptedName(caption);
    return QFileDialog::getOpenFileName(parent, caption, QString(),
                                        QStringLiteral("JPEG Image File (*.jpg);;BMP Image File (*.bmp)"));
}

QString FileChooser::openFile(QWidget *parent, const QString &caption, const QString &filter)
{
    if (script().on)
        return scriptedName(caption);
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
}

QString FileChooser::saveFile(QWidget *parent, const QString &caption, const QString &suggestedName,
                              const QString &filter)
{
    if (script().on)
        return scriptedName(caption);
    return QFileDialog::getSaveFileName(parent, caption, suggestedName, filter);
}

void FileChooser::setScripted(bool scripted)
{
    script().on = scripted;
    // The queue is cleared when turning the mode on or off, so names left over from an earlier
    // test are dropped.
    script().fileNames.clear();
}

void FileChooser::setNextFileName(const QString &fileName)
{
    script().fileNames.enqueue(fileName);
}

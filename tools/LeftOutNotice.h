#pragma once

#include <QString>

#include <functional>

class QWidget;
class TDeviceTable;
struct DBImagesLoad;

// "ID Prezime Ime" of whoever holds a media ID, or empty text.
using HolderLookup = std::function<QString(const QString &mediaId)>;

// The warning that media IDs did not fit into a controller's memory. It is shown once
// for each state of what is left out, not at every load of the images, and offers the
// persons left out in a list that can be copied. One notice is shared by the windows
// that load the images.
class LeftOutNotice
{
public:
    // Warns of load's left-out media IDs unless the operator has seen the same already.
    // Returns once the operator has answered.
    void show(QWidget *parent, const DBImagesLoad &load, const TDeviceTable &devices, const HolderLookup &holder);

    // Per controller the media IDs left out and who holds them, one line each.
    static QString personsLeftOut(const DBImagesLoad &load, const TDeviceTable &devices, const HolderLookup &holder);

    static inline const QString OfferText =
        QStringLiteral("Želite li da vidite spisak osoba čiji media ID-jevi nisu stali u memoriju?");

private:
    QString m_seen;
};

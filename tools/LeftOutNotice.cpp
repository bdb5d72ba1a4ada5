/*
 * Turns a load's left-out media IDs into one warning and remembers it in m_seen, so the same
 * warning is not shown twice in a row. When some IDs did not fit, the operator can ask for a list
 * per controller, built by personsLeftOut.
 */
#include "tools/LeftOutNotice.h"

#include "link/devices/DBImage.h"
#include "link/devices/DeviceTable.h"
#include "tools/ControllerOutcomeText.h"
#include "tools/TextReportDialog.h"
#include "widgets/MessageBoxes.h"

#include <QStringList>

#include <algorithm>

void LeftOutNotice::show(QWidget *parent, const DBImagesLoad &load, const TDeviceTable &devices,
                         const HolderLookup &holder)
{
    QList<int> slotsLeftOut = load.leftOut.keys();
    // The slots are sorted so the same state always gives the same text, and the comparison with
    // m_seen depends on that.
    std::sort(slotsLeftOut.begin(), slotsLeftOut.end());
    QStringList lines;
    for (int slot : slotsLeftOut)
        lines.append(load.leftOut.value(slot));
    const QString warning = lines.join(u'\n');
    // Seen already: the register has not changed what is left out since.
    if (warning == m_seen)
        return;
    // m_seen is stored even when it is empty, so a warning that comes back after a load with
    // nothing left out is shown again. Example: slot 2 left out, then nothing, then slot 2 again
    // gives two warnings.
    m_seen = warning;
    if (warning.isEmpty())
        return;
    if (load.notFitted.isEmpty()) {
        MessageBoxes::warning(parent, warning);
        return;
    }
    if (!MessageBoxes::question(parent, warning + QStringLiteral("\n\n") + OfferText, true))
        return;
    TextReportDialog list(QStringLiteral("frmLeftOut"), QStringLiteral("Media ID-jevi koji nisu upisani"), parent);
    list.showReport(QStringLiteral("Media ID-jevi koji nisu stali u memoriju kontrolera, sa osobama koje ih nose:"),
                    personsLeftOut(load, devices, holder));
}

QString LeftOutNotice::personsLeftOut(const DBImagesLoad &load, const TDeviceTable &devices,
                                      const HolderLookup &holder)
{
    QList<int> slotsLeftOut = load.notFitted.keys();
    std::sort(slotsLeftOut.begin(), slotsLeftOut.end());
    QStringList lines;
    for (int slot : slotsLeftOut) {
        const TDevice *device = devices.Device(slot);
        const QStringList ids = load.notFitted.value(slot);
        // When no device exists for the slot, the controller is named by slot + 1, so slot 0 shows
        // as 1.
        lines.append(QStringLiteral("Kontroler %1 (%2 media ID-jeva):")
                         .arg(device ? ControllerLabel(*device) : QString::number(slot + 1))
                         .arg(ids.size()));
        for (const QString &id : ids) {
            // An empty lookup function or an unknown holder shows "(nepoznat)".
            const QString person = holder ? holder(id) : QString();
            lines.append(QStringLiteral("  %1  %2").arg(id, person.isEmpty() ? QStringLiteral("(nepoznat)") : person));
        }
    }
    return lines.join(u'\n');
}

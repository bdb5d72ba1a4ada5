#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QTranslator>

bool InstallQtTranslation(QCoreApplication &app)
{
    // Qt ships no Serbian translation of its own, and the program speaks Serbian whatever
    // the system's language is: its own file, built in, always.
    auto *translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral(":/i18n/qt_sr_Latn.qm"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

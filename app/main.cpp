// Dorvalen: the administration program of the access-control system.

#include "widgets/MessageBoxes.h"
#include "base/SingleInstance.h"
#include "base/Version.h"
#include "app/QtTranslation.h"
#include "app/uDorvalen.h"
#include "app/uOProgramu.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

const char Help[] =
    "Upotreba: dorvalen [--version | --help]\n"
    "\n"
    "Administracija sistema kontrole pristupa: osobe, mediji, grupe, zone, tačke\n"
    "pristupa i kontroleri u bazi podataka, i upis pristupnih lista u kontrolere preko\n"
    "Link71 servera. Program nema drugih opcija; podešavanja čuva za svakog korisnika\n"
    "posebno, a prvo pita za lozinku.\n"
    "\n"
    "Opcije:\n"
    "  --version   Verzija programa.\n"
    "  --help      Ovaj tekst.\n";

// Answered before any window or display is needed, so both work on a bare terminal.
int answerCommandLine(const char *argument)
{
    if (std::strcmp(argument, "--version") == 0) {
        std::fputs("dorvalen " DORVALEN_VERSION "\n", stdout);
        return 0;
    }
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
        std::fputs(Help, stdout);
        return 0;
    }
    std::fprintf(stderr, "dorvalen: nepoznata opcija \"%s\"\n%s", argument, Help);
    return 2;
}

// The package checks start the program with nobody at the keyboard: it says that the
// login window is up and cancels it, which ends the program as the operator's "Otkaži"
// would. Only this environment variable turns it on.
void quitAtLoginWhenAsked(QApplication &app)
{
    if (!qEnvironmentVariableIsSet("DORVALEN_QUIT_AT_LOGIN"))
        return;
    auto *poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [poll] {
        auto *login = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!login || login->objectName() != QLatin1String("frmPassword") || !login->isVisible())
            return;
        poll->stop();
        std::printf("login window: %s\n", qPrintable(login->windowTitle()));
        std::fflush(stdout);
        login->reject();
    });
    poll->start(50);
}

} // namespace

int main(int argc, char **argv)
{
    // Qt's own options (-style, -platform) pass through to QApplication untouched.
    if (argc == 2 && (std::strncmp(argv[1], "--", 2) == 0 || std::strcmp(argv[1], "-h") == 0))
        return answerCommandLine(argv[1]);

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brenmark"));
    QApplication::setApplicationName(QStringLiteral("Dorvalen"));
    QApplication::setApplicationDisplayName(QStringLiteral("Brenmark - Dorvalen"));
    QApplication::setApplicationVersion(QStringLiteral(DORVALEN_VERSION));
    // The desktop entry's name, so a Wayland desktop puts the window under its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("dorvalen"));
    QApplication::setWindowIcon(QIcon(TfrmOProgramu::Logo(256)));
    InstallQtTranslation(app);

    SingleInstance instance;
    if (!instance.acquire()) {
        MessageBoxes::error(nullptr, SingleInstance::AlreadyRunningText);
        return 1;
    }

    quitAtLoginWhenAsked(app);
    TfrmDorvalen window;
    window.show();
    return app.exec();
}

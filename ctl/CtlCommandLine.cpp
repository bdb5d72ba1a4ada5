/*
 * Turns the dorvalen-ctl arguments into a CtlArguments that holds an error text, a request for
 * help, or a CtlRequest. ParseCtlArguments registers the value options and flags with
 * QCommandLineParser and rewords the parser's English errors into the program's own messages. It
 * then checks for exactly one known command and checks each option value and its range. Last come
 * the combinations: --only-differences turns write into WriteDifferences, --watch needs sync, and
 * --details needs verify or write with --only-differences. CtlUsage returns the help text.
 */
#include "ctl/CtlCommandLine.h"

#include <QCommandLineParser>

#include <cmath>

namespace {

// The help text, kept as UTF-8 bytes and turned into a QString by CtlUsage.
const char Usage[] =
    "Upotreba: dorvalen-ctl [OPCIJE] KOMANDA [OPCIJE]\n"
    "\n"
    "Rad sa kontrolerima bez prozora programa: ista podešavanja kao program Dorvalen\n"
    "(konekcija sa bazom, \"SleepTime\") i isti katalog kontrolera. Program Dorvalen mora\n"
    "biti zatvoren, jer odgovori Link71 servera stižu na njegov port 20000.\n"
    "\n"
    "Komande:\n"
    "  status   Pita svaki kontroler za status. Jedan red po kontroleru: njegov odgovor,\n"
    "           ili da odgovor nije stigao u roku.\n"
    "  verify   Čita celu tabelu svakog kontrolera i poredi je slot po slot sa onim što\n"
    "           baza kaže, kao prozor za čitanje/pisanje: koliko se slotova slaže, koliko\n"
    "           se razlikuje, koliko nedostaje u kontroleru i koliko je viška u njemu.\n"
    "  write    Upisuje u svaki kontroler ono što baza kaže, kao \"Upiši u kontrolere\".\n"
    "  sync     Upisuje samo slotove koji se razlikuju od onoga što je kontroler poslednji put\n"
    "           potvrdio (program to pamti u bazi), sve četiri reči svakog; media ID koji\n"
    "           kontroler već drži ostaje u svom slotu. Kontroler koji nikad nije potvrđen,\n"
    "           ili čija se provera nekoliko reči ne slaže, prvo se čita ceo.\n"
    "  help     Ovaj tekst (isto što i --help).\n"
    "\n"
    "Opcije:\n"
    "  --controller ID      Samo kontroler sa ovim ID-jem; može više puta. Bez nje: svi\n"
    "                       kontroleri iz kataloga.\n"
    "  --details            verify, write --only-differences: i svaki slot koji se ne\n"
    "                       slaže, sa rednim brojem reda, oba media ID-a i osobama koje\n"
    "                       ih nose.\n"
    "  --only-differences   write: prvo čita tabelu, upisuje samo slotove koji se\n"
    "                       razlikuju, pa ih ponovo čita radi potvrde.\n"
    "  --watch SEKUNDE      sync: ostaje pokrenut i ponavlja sync kad god se slike iz\n"
    "                       baze promene, proveravajući ih na svakih toliko sekundi;\n"
    "                       staje na SIGTERM ili Ctrl+C.\n"
    "  --json               Jedan izveštaj u obliku JSON umesto teksta.\n"
    "  --connection TEKST   Konekcioni string umesto onog koji je sačuvao program.\n"
    "  --timeout SEKUNDE    Koliko se čeka na sledeći odgovor kontrolera pre nego što se\n"
    "                       smatra da nije odgovorio (podrazumevano 10; npr. 2.5).\n"
    "  --sequential         Jedan kontroler u jednom trenutku, i kad su na različitim\n"
    "                       računarima (inače se računari obrađuju paralelno, na svakom\n"
    "                       jedan kontroler u jednom trenutku).\n"
    "  --server-port N      Port Link71 servera na računarima (podrazumevano 65000).\n"
    "  --answer-port N      Port na kom se čekaju odgovori (podrazumevano 20000).\n"
    "  --listen ADRESA      Adresa na kojoj se čekaju odgovori (podrazumevano sve).\n"
    "  -h, --help           Ovaj tekst.\n"
    "  --version            Verzija programa.\n"
    "\n"
    "Na terminalu red napretka pokazuje koji se kontroler obrađuje i koliko je slotova\n"
    "gotovo. Izveštaj se završava ukupnim vremenom rada.\n"
    "\n"
    "Izlazni status:\n"
    "  0  svi kontroleri su odgovorili i slažu se sa bazom (tip bez memorijske tabele se\n"
    "     preskače);\n"
    "  1  neki kontroler se razlikuje ili nije odgovorio (naveden je u izveštaju);\n"
    "  2  pogrešna upotreba ili podešavanja: nepoznata opcija ili kontroler, konekcija sa\n"
    "     bazom, prazan katalog, zauzet port za odgovore (program Dorvalen je pokrenut).\n";

// toUInt fails on signs, letters and empty text; "65536" parses but is over 0xFFFF and is refused,
// and "0" passes only when zeroAllowed, which no caller in this file sets.
std::optional<quint16> port(const QString &text, bool zeroAllowed)
{
    bool ok = false;
    const uint n = text.toUInt(&ok);
    if (!ok || n > 0xFFFF || (n == 0 && !zeroAllowed))
        return std::nullopt;
    return quint16(n);
}

// "help" is not a command here; ParseCtlArguments handles it before calling this.
std::optional<SyncCommand> commandNamed(const QString &name)
{
    if (name == u"status")
        return SyncCommand::Status;
    if (name == u"verify")
        return SyncCommand::Verify;
    if (name == u"write")
        return SyncCommand::Write;
    if (name == u"sync")
        return SyncCommand::Sync;
    return std::nullopt;
}

// Only error is set, so the result carries neither a request nor help.
CtlArguments usageError(const QString &text)
{
    CtlArguments result;
    result.error = text;
    return result;
}

} // namespace

QString CtlUsage()
{
    return QString::fromUtf8(Usage);
}

namespace {

// The options that take a value, and what to say when it is missing.
struct ValueOption
{
    const char *name;
    const char *missing;
};
// Each entry is both registered as an option taking a value and used for its missing or invalid
// value message, so a new option with a value needs an entry here.
constexpr ValueOption ValueOptions[] = {
    {"controller", "--controller traži ID kontrolera"},
    {"connection", "--connection traži konekcioni string"},
    {"timeout", "--timeout traži broj sekundi veći od 0 i najviše 3600"},
    {"server-port", "--server-port traži broj porta od 1 do 65535"},
    {"answer-port", "--answer-port traži broj porta od 1 do 65535"},
    {"listen", "--listen traži IP adresu"},
    {"watch", "--watch traži broj sekundi od 1 do 86400"},
};
constexpr const char *Flags[] = {"details", "json", "sequential", "only-differences"};

// For example "watch" gives its own range message; a name not in ValueOptions gets the generic
// "--name traži vrednost".
QString missingValueText(const QString &name)
{
    for (const ValueOption &o : ValueOptions) {
        if (name == QLatin1String(o.name))
            return QString::fromUtf8(o.missing);
    }
    return QStringLiteral("--%1 traži vrednost").arg(name);
}

// The option named in one of the parser's own (English) messages.
QString optionInError(const QString &errorText)
{
    // Takes the text between the first two single quotes; for "Missing value after '--timeout'."
    // that is "--timeout", which the loop below strips to "timeout". Fewer than two quotes gives
    // an empty name.
    const qsizetype open = errorText.indexOf(u'\'');
    const qsizetype close = errorText.indexOf(u'\'', open + 1);
    if (open < 0 || close < 0)
        return {};
    QString name = errorText.mid(open + 1, close - open - 1);
    while (name.startsWith(u'-'))
        name.remove(0, 1);
    return name;
}

} // namespace

CtlArguments ParseCtlArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Options before or after the command: "dorvalen-ctl --connection X write".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // "-timeout" is then read like "--timeout", while "-h" still works because "h" is one of the
    // registered names.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const ValueOption &o : ValueOptions)
        parser.addOption(QCommandLineOption(QString::fromLatin1(o.name), QString(), QStringLiteral("vrednost")));
    for (const char *flag : Flags)
        parser.addOption(QCommandLineOption(QString::fromLatin1(flag)));
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));

    // parse takes its first element as the program name, so one is put before the real arguments.
    if (!parser.parse(QStringList{QStringLiteral("dorvalen-ctl")} + arguments)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            const QString name = parser.unknownOptionNames().first();
            // One-letter names are shown with a single dash and longer ones with two: "x" gives
            // "-x", "foo" gives "--foo".
            return usageError(QStringLiteral("nepoznata opcija \"%1%2\"").arg(name.size() == 1 ? u"-" : u"--", name));
        }
        const QString name = optionInError(parser.errorText());
        // QCommandLineParser begins this message for a flag given a value, as in "--json=1"; any
        // other error here is a value left out.
        if (parser.errorText().startsWith(QLatin1String("Unexpected value")))
            return usageError(QStringLiteral("opcija --%1 ne prima vrednost").arg(name));
        return usageError(missingValueText(name));
    }
    // Help is answered before the command is checked, so "--help" alone succeeds.
    if (parser.isSet(QStringLiteral("help")))
        return CtlArguments{std::nullopt, true, {}};

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("nije zadata komanda (status, verify, write ili sync)"));
    if (positional.first() == u"help")
        return CtlArguments{std::nullopt, true, {}};
    const std::optional<SyncCommand> command = commandNamed(positional.first());
    if (!command)
        return usageError(QStringLiteral("nepoznata komanda \"%1\" (status, verify, write ili sync)").arg(positional.first()));
    // Exactly one command: "status verify" is refused with the extra words listed.
    if (positional.size() > 1)
        return usageError(QStringLiteral("višak argumenata: %1").arg(positional.mid(1).join(u' ')));

    // A value that is itself an option means the value was left out.
    for (const ValueOption &o : ValueOptions) {
        for (const QString &value : parser.values(QString::fromLatin1(o.name))) {
            // This also rejects an empty value such as "--connection=".
            if (value.isEmpty() || value.startsWith(u"--"))
                return usageError(QString::fromUtf8(o.missing));
        }
    }

    CtlRequest request;
    request.command = *command;
    request.details = parser.isSet(QStringLiteral("details"));
    request.json = parser.isSet(QStringLiteral("json"));
    request.sequential = parser.isSet(QStringLiteral("sequential"));
    // A repeated ID is kept once, in the order first given.
    for (const QString &id : parser.values(QStringLiteral("controller"))) {
        if (!request.controllers.contains(id))
            request.controllers.append(id);
    }
    if (parser.isSet(QStringLiteral("connection")))
        request.connection = parser.value(QStringLiteral("connection"));
    if (parser.isSet(QStringLiteral("timeout"))) {
        bool ok = false;
        const double seconds = parser.value(QStringLiteral("timeout")).toDouble(&ok);
        // NaN and infinity are refused along with zero, negatives and anything over an hour.
        if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 3600)
            return usageError(missingValueText(QStringLiteral("timeout")));
        // 2.5 seconds gives 2500 ms; a tiny value such as 0.0001 rounds to 0 and is raised to 1
        // ms.
        request.timeoutMs = std::max(1, int(std::lround(seconds * 1000)));
    }
    for (const char *name : {"server-port", "answer-port"}) {
        const QString option = QString::fromLatin1(name);
        if (!parser.isSet(option))
            continue;
        const std::optional<quint16> n = port(parser.value(option), false);
        if (!n)
            return usageError(missingValueText(option));
        (option == u"server-port" ? request.serverPort : request.answerPort) = *n;
    }
    // setAddress takes only a literal IPv4 or IPv6 address, so a host name is refused.
    if (parser.isSet(QStringLiteral("listen")) && !request.listenAddress.setAddress(parser.value(QStringLiteral("listen"))))
        return usageError(missingValueText(QStringLiteral("listen")));

    if (parser.isSet(QStringLiteral("only-differences"))) {
        if (request.command != SyncCommand::Write)
            return usageError(QStringLiteral("--only-differences ide samo uz write"));
        // From here on the request names WriteDifferences, which the --details check below
        // accepts.
        request.command = SyncCommand::WriteDifferences;
    }
    if (parser.isSet(QStringLiteral("watch"))) {
        if (request.command != SyncCommand::Sync)
            return usageError(QStringLiteral("--watch ide samo uz sync"));
        bool ok = false;
        const int seconds = parser.value(QStringLiteral("watch")).toInt(&ok);
        if (!ok || seconds < 1 || seconds > 86400)
            return usageError(missingValueText(QStringLiteral("watch")));
        request.watchSeconds = seconds;
    }
    // Checked after the --only-differences change, so "write --only-differences --details" passes
    // while plain "write --details" does not.
    if (request.details && request.command != SyncCommand::Verify && request.command != SyncCommand::WriteDifferences)
        return usageError(QStringLiteral("--details ide uz verify i write --only-differences"));

    CtlArguments result;
    result.request = request;
    return result;
}

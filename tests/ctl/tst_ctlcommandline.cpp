/*
 * Checks, without starting a process, how ParseCtlArguments turns argument lists into a
 * CtlArguments, and how CtlReportText and CtlExitStatus read a CtlReport built by hand. The
 * requests, help and usageErrors slots each read a _data table, and each expects exactly one
 * outcome for every row: a request with help unset, help with no request, or an exact error text
 * with neither set. The watch and ports slots check options that the table does not cover.
 * reportTotals covers the report side: the summary counts and the exit status.
 */
#include "ctl/CtlCommandLine.h"
#include "ctl/CtlReport.h"

#include <QTest>

// The command line of dorvalen-ctl, without a process.
class TestCtlCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void requests_data()
    {
        // QTEST in requests() looks these columns up by name, so a renamed column must be renamed
        // there too.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("command");
        QTest::addColumn<QStringList>("controllers");
        QTest::addColumn<QString>("connection");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("json");
        // Commands are stored as int so that the column can be compared with
        // int(parsed.request->command).
        const int status = int(SyncCommand::Status);
        const int write = int(SyncCommand::Write);
        // Options may sit on either side of the command word. Without --timeout the request
        // carries 10000 ms, and json stays false unless --json is given.
        QTest::newRow("options after the command")
            << QStringList{"write", "--connection", "X", "--json"} << write << QStringList{} << "X" << 10000 << true;
        QTest::newRow("options before the command")
            << QStringList{"--connection", "X", "write"} << write << QStringList{} << "X" << 10000 << false;
        // --controller takes both the separate-value form and the =value form, and the IDs keep
        // their order. --timeout is in seconds and may be fractional: 2.5 becomes 2500 ms.
        QTest::newRow("around the command") << QStringList{"--controller", "3", "verify", "--controller=5", "--timeout", "2.5"}
                                            << int(SyncCommand::Verify) << QStringList{"3", "5"} << QString() << 2500 << false;
        // A repeated controller ID is kept once, so the list is {"3"}, not {"3", "3"}.
        QTest::newRow("a controller named twice counts once")
            << QStringList{"status", "--controller", "3", "--controller", "3"} << status << QStringList{"3"} << QString()
            << 10000 << false;
        // --only-differences does not add a flag to the request; it turns write into the separate
        // WriteDifferences command.
        QTest::newRow("only differences") << QStringList{"--only-differences", "write"} << int(SyncCommand::WriteDifferences)
                                          << QStringList{} << QString() << 10000 << false;
        QTest::newRow("sync of two controllers") << QStringList{"sync", "--controller", "2", "--controller", "3"}
                                                 << int(SyncCommand::Sync) << QStringList{"2", "3"} << QString() << 10000
                                                 << false;
        // Only the first '=' separates the option from its value, so the '=' and ';' inside the
        // connection string reach the request unchanged.
        QTest::newRow("a connection string with = and ;")
            << QStringList{"status", "--connection=Provider=SQLite;Data Source=a.sqlite"} << status << QStringList{}
            << "Provider=SQLite;Data Source=a.sqlite" << 10000 << false;
    }

    void requests()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, connection);
        const CtlArguments parsed = ParseCtlArguments(arguments);
        // On failure QVERIFY2 prints the parser's own error text, so a broken row shows why no
        // request came back.
        QVERIFY2(parsed.request, qPrintable(parsed.error));
        QVERIFY(!parsed.help);
        QTEST(int(parsed.request->command), "command");
        QTEST(parsed.request->controllers, "controllers");
        // connection is optional; a missing one is compared as an empty QString, which matches the
        // QString() rows.
        QCOMPARE(parsed.request->connection.value_or(QString()), connection);
        QTEST(parsed.request->timeoutMs, "timeoutMs");
        QTEST(parsed.request->json, "json");
    }

    void watch()
    {
        const CtlArguments parsed = ParseCtlArguments({"--watch", "30", "sync"});
        QVERIFY2(parsed.request, qPrintable(parsed.error));
        QCOMPARE(parsed.request->watchSeconds.value_or(0), 30);
        // Without --watch, watchSeconds stays an empty optional rather than 0.
        QVERIFY(!ParseCtlArguments({"sync"}).request->watchSeconds);
    }

    void ports()
    {
        // Port options accept both value forms; --listen must parse into a QHostAddress, here the
        // IPv4 loopback.
        const CtlArguments parsed = ParseCtlArguments(
            {"status", "--server-port", "6500", "--answer-port=21000", "--listen", "127.0.0.1", "--sequential"});
        QVERIFY2(parsed.request, qPrintable(parsed.error));
        QCOMPARE(parsed.request->serverPort, quint16(6500));
        QCOMPARE(parsed.request->answerPort, quint16(21000));
        QCOMPARE(parsed.request->listenAddress, QHostAddress(QHostAddress::LocalHost));
        QVERIFY(parsed.request->sequential);
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--help") << QStringList{"--help"};
        // -h is still honoured after the command, and the bare word help counts as asking for
        // help, not as an unknown command.
        QTest::newRow("-h after the command") << QStringList{"verify", "-h"};
        QTest::newRow("help") << QStringList{"help"};
    }

    void help()
    {
        QFETCH(QStringList, arguments);
        const CtlArguments parsed = ParseCtlArguments(arguments);
        QVERIFY(parsed.help);
        QVERIFY(!parsed.request);
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList{} << "nije zadata komanda (status, verify, write ili sync)";
        // Options alone give the same "no command" text as an empty list, so the parser needs a
        // command word even when every option is valid.
        QTest::newRow("options only") << QStringList{"--json"} << "nije zadata komanda (status, verify, write ili sync)";
        QTest::newRow("unknown command") << QStringList{"erase"} << "nepoznata komanda \"erase\" (status, verify, write ili sync)";
        // A second bare word is reported as surplus, not read as a second command.
        QTest::newRow("two commands") << QStringList{"status", "verify"} << "višak argumenata: verify";
        // These rows check the pairing of options with commands: --watch only with sync and within
        // 1..86400 seconds, --only-differences only with write, --details only with verify or the
        // differences write.
        QTest::newRow("watch of a write") << QStringList{"write", "--watch", "5"} << "--watch ide samo uz sync";
        QTest::newRow("watch of 0 s") << QStringList{"sync", "--watch", "0"} << "--watch traži broj sekundi od 1 do 86400";
        QTest::newRow("watch no number") << QStringList{"sync", "--watch=x"} << "--watch traži broj sekundi od 1 do 86400";
        QTest::newRow("unknown option") << QStringList{"verify", "--all"} << "nepoznata opcija \"--all\"";
        // An unknown option is reported even before any command word has been seen.
        QTest::newRow("unknown option first") << QStringList{"--all", "verify"} << "nepoznata opcija \"--all\"";
        QTest::newRow("delta of a verify") << QStringList{"verify", "--only-differences"} << "--only-differences ide samo uz write";
        QTest::newRow("details of a status") << QStringList{"status", "--details"}
                                             << "--details ide uz verify i write --only-differences";
        // An option that needs a value fails both when the next argument is another option and
        // when nothing follows it.
        QTest::newRow("controller without ID") << QStringList{"status", "--controller", "--json"} << "--controller traži ID kontrolera";
        QTest::newRow("controller at the end") << QStringList{"status", "--controller"} << "--controller traži ID kontrolera";
        // The time-out must be above 0 and at most 3600 seconds; a non-numeric value gets the same
        // message as one out of range.
        QTest::newRow("time-out of 0") << QStringList{"status", "--timeout", "0"}
                                       << "--timeout traži broj sekundi veći od 0 i najviše 3600";
        QTest::newRow("time-out no number") << QStringList{"status", "--timeout", "nan"}
                                            << "--timeout traži broj sekundi veći od 0 i najviše 3600";
        // Ports must lie in 1..65535, so both 70000 and 0 are refused, each with its own option's
        // name in the message.
        QTest::newRow("port out of range") << QStringList{"status", "--answer-port=70000"}
                                           << "--answer-port traži broj porta od 1 do 65535";
        QTest::newRow("port 0") << QStringList{"status", "--server-port", "0"} << "--server-port traži broj porta od 1 do 65535";
        QTest::newRow("listen no address") << QStringList{"status", "--listen", "ovde"} << "--listen traži IP adresu";
        // A flag that takes no value rejects the =value form.
        QTest::newRow("value for a flag") << QStringList{"status", "--json=1"} << "opcija --json ne prima vrednost";
    }

    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const CtlArguments parsed = ParseCtlArguments(arguments);
        QVERIFY(!parsed.request);
        QVERIFY(!parsed.help);
        // The error text is compared exactly, so any change to the wording must be made in
        // usageErrors_data as well.
        QTEST(parsed.error, "message");
    }

    // The totals of the text report: a type without a table is passed over, a cut list is
    // not in order, and stray answers are counted as the JSON counts them.
    void reportTotals()
    {
        // The three controllers give totals of 3, 1, 1, 1. The first is Ok with an empty
        // comparison and counts as in order. The second is also Ok, but its last field carries
        // cut-list text, so it counts as differing. NoTable counts under no answer or skipped.
        CtlReport report;
        report.command = SyncCommand::Verify;
        // The stray-answer count of 7 must show up unchanged in the text summary.
        report.strayAnswers = 7;
        ControllerOutcome ok;
        ok.result = ControllerOutcome::Result::Ok;
        ok.comparison = TableComparison{};
        ControllerOutcome noTable;
        noTable.result = ControllerOutcome::Result::NoTable;
        report.controllers.append({"1", "Kapija", "TK71", "hala", 1, ok, {}});
        report.controllers.append({"2", "Hala", "TK71", "hala", 2, ok, "Kontroler 2 (Hala): 3 media ID-jeva nije stalo"});
        report.controllers.append({"4", "Sala", "TK96", "hala", 4, noTable, {}});
        const QString text = CtlReportText(report);
        QVERIFY2(text.contains("Kontrolera: 3; u redu: 1; razlikuje se: 1; bez odgovora ili preskočeno: 1.\n"
                               "Odgovora koje nijedan kontroler nije čekao: 7.\n"),
                 qPrintable(text));
        // The cut-list text is printed on its own indented line.
        QVERIFY(text.contains("  nije u redu, iz baze je izostavljeno: Kontroler 2 (Hala): 3 media ID-jeva nije stalo\n"));
        // One differing controller makes the exit status 1. Once it is removed, only Ok and
        // NoTable remain and the status is 0, so a controller without a table does not fail the
        // run.
        QCOMPARE(CtlExitStatus(report), 1);
        report.controllers.removeAt(1);
        QCOMPARE(CtlExitStatus(report), 0);
    }
};

// The test runs without a GUI application; the .moc include is needed because the Q_OBJECT class
// is declared in this .cpp.
QTEST_GUILESS_MAIN(TestCtlCommandLine)
#include "tst_ctlcommandline.moc"

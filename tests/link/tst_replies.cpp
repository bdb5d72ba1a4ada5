/*
 * Tests the reply path from raw text to the windows that use it. TokenizeReply cuts answer text
 * into tokens. SplitReplies and the incremental ReplySplitter cut a stream into answers.
 * ReplyDispatch routes each answer by its kind to the registered status window, table reader or
 * write progress fixture, and ReplyListener feeds answers from TCP connections. The split rows are
 * reused by splitInPieces, so the batch splitter and the incremental splitter are held to the same
 * expected answers and consumed counts. The listener tests use a real loopback socket and wait
 * with QTRY macros, because delivery goes through the event loop.
 */
#include "LinkFixtures.h"

#include "link/transport/ReplyDispatch.h"
#include "link/ReplyListener.h"
#include "link/ReplyTokenizer.h"

#include <QSignalSpy>
#include <QTest>

class TestReplies : public QObject
{
    Q_OBJECT

private slots:
    // Any run of spaces, CR or LF separates tokens, so no empty token is produced. A single or
    // double quote groups its separators into one token, and the quote marks are not part of the
    // token. Text that is empty or holds only separators gives an empty list.
    void tokenize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("single spaces") << "WE 1 1024 65535" << QStringList{"WE", "1", "1024", "65535"};
        QTest::newRow("runs and line breaks") << "  ST  3\r\n1\n" << QStringList{"ST", "3", "1"};
        QTest::newRow("double quotes") << "ST \"a b\" 1" << QStringList{"ST", "a b", "1"};
        QTest::newRow("single quotes") << "ST 'x\ny' 1" << QStringList{"ST", "x\ny", "1"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("separators only") << " \r\n " << QStringList{};
    }

    void tokenize()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QCOMPARE(TokenizeReply(text), tokens);
    }

    // An answer begins at a known kind word (WE, ST and RE in these rows) and ends where its last
    // token is followed by a separator. It also ends when the connection has ended. "consumed"
    // counts characters up to the end of the last answer given out, so trailing separators are not
    // counted. For example, "WE 1 1 2\r\nST 3 1\r\n" is 18 characters, but consumed is 16.
    void split_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QStringList>("answers"); // text of each, "!" marks an incomplete one
        QTest::addColumn<int>("consumed");
        QTest::newRow("one answer, connection ended") << "RE 1 5 65535" << true
                                                      << QStringList{"RE 1 5 65535"} << 12;
        // Without a separator after "655", more digits may still arrive, so nothing is given out
        // and nothing is consumed.
        QTest::newRow("last token may still grow") << "RE 1 5 655" << false << QStringList{} << 0;
        QTest::newRow("whole once a separator follows")
            << "RE 1 5 65535 WE" << false << QStringList{"RE 1 5 65535"} << 12;
        QTest::newRow("two answers on two lines")
            << "WE 1 1 2\r\nST 3 1\r\n" << false << QStringList{"WE 1 1 2", "ST 3 1"} << 16;
        QTest::newRow("two answers, single space")
            << "ST 3 1 ST 4 2" << true << QStringList{"ST 3 1", "ST 4 2"} << 13;
        // "XX" is no known kind, so its answer takes every token up to "RE". The total of 15
        // consumed characters is 6 for "XX a b", 1 for the space and 8 for "RE 1 2 3".
        QTest::newRow("unknown kind runs to the next known kind")
            << "XX a b RE 1 2 3" << true << QStringList{"XX a b", "RE 1 2 3"} << 15;
        QTest::newRow("unknown kind at the end waits") << "XX a b" << false << QStringList{} << 0;
        // RE needs four tokens here, so "RE 1 5" is reported only because the connection ended,
        // and it is marked incomplete.
        QTest::newRow("cut short at the end") << "RE 1 5" << true << QStringList{"!RE 1 5"} << 6;
        QTest::newRow("quoted separators stay in the token")
            << "ST 'a b' \"c\r\nd\" RE 1 2 3" << true << QStringList{"ST 'a b' \"c\r\nd\"", "RE 1 2 3"} << 24;
        // Kinds match whole tokens only, so "REX" and "STOP" start no answer. The trailing space
        // completes "WE 1 2 3", which leaves 19 of the 20 characters consumed.
        QTest::newRow("a longer word is no kind") << "REX 1 STOP WE 1 2 3 " << false
                                                << QStringList{"REX 1 STOP", "WE 1 2 3"} << 19;
        // When the connection ends, an open quote no longer holds the answer back: the whole 9
        // characters are consumed and the answer counts as complete.
        QTest::newRow("unclosed quote ends with the connection")
            << "ST 1 'a b" << true << QStringList{"ST 1 'a b"} << 9;
    }

    void split()
    {
        QFETCH(QString, buffer);
        QFETCH(bool, ended);
        QFETCH(QStringList, answers);
        QFETCH(int, consumed);
        const ReplySplit result = SplitReplies(buffer, ended);
        QStringList texts;
        // An answer's tokens must equal a fresh tokenization of its own text, so the splitter and
        // TokenizeReply cannot drift apart.
        for (const ReplyAnswer &answer : result.answers) {
            texts.append((answer.complete ? QString() : QStringLiteral("!")) + answer.text);
            QCOMPARE(answer.tokens, TokenizeReply(answer.text));
        }
        QCOMPARE(texts, answers);
        QCOMPARE(int(result.consumed), consumed);
    }

    // The answers come out the same whatever pieces the text arrives in.
    void splitInPieces_data() { split_data(); }

    void splitInPieces()
    {
        QFETCH(QString, buffer);
        QFETCH(bool, ended);
        QFETCH(QStringList, answers);
        QFETCH(int, consumed);
        // The rows are ASCII, so Latin-1 bytes line up one to one with characters, and consumed()
        // can be compared with the character counts of split_data.
        const QByteArray text = buffer.toLatin1();
        // Every piece size from one byte up to the whole buffer gets a fresh splitter. With size
        // 1, each token boundary falls between two feeds.
        for (qsizetype piece = 1; piece <= text.size(); ++piece) {
            ReplySplitter splitter;
            QStringList texts;
            const auto collect = [&texts](const QList<ReplyAnswer> &got) {
                for (const ReplyAnswer &answer : got)
                    texts.append((answer.complete ? QString() : QStringLiteral("!")) + answer.text);
            };
            for (qsizetype at = 0; at < text.size(); at += piece)
                collect(splitter.feed(text.mid(at, piece)));
            // finish() is called only for rows whose connection ended. Otherwise the held tail
            // must stay unreported, as in the rows that expect no answers.
            if (ended)
                collect(splitter.finish());
            QVERIFY2(texts == answers, qPrintable(QStringLiteral("pieces of %1: ").arg(piece) + texts.join(u'|')));
            QCOMPARE(int(splitter.consumed()), consumed);
        }
    }

    // held() counts bytes not yet given out, and sinceLineBreak() counts bytes after the last CR
    // or LF. Both are 100 after the unknown run of 'x'.
    void splitterHoldsOnlyTheAnswerNotYetComplete()
    {
        ReplySplitter splitter;
        QVERIFY(splitter.feed(QByteArray(100, 'x')).isEmpty());
        QCOMPARE(splitter.held(), 100);
        QCOMPARE(splitter.sinceLineBreak(), 100);
        // The "RE" after the space ends the 'x' run, which comes out as its own answer. The line
        // break then completes RE, which leaves "WE 1" held.
        const QList<ReplyAnswer> got = splitter.feed(" RE 1 2 3\r\nWE 1");
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].text, QString(100, u'x'));
        QCOMPARE(got[1].tokens, QStringList({"RE", "1", "2", "3"}));
        QCOMPARE(splitter.held(), 4); // "WE 1"
        QCOMPARE(splitter.sinceLineBreak(), 4);
        // "WE 1" has too few tokens, so finish() reports it as incomplete, and the splitter then
        // holds nothing.
        QCOMPARE(splitter.finish().value(0).complete, false);
        QCOMPARE(splitter.held(), 0);
    }

    // In these rows WE reaches the write progress when it is active and the table reader is
    // closed. It reaches the reader when the reader is shown and the progress is inactive, and it
    // reaches nobody when neither holds. RE reaches the reader even while the reader is not shown.
    // ST goes to the status window. An unknown kind reaches no one, even with everything open.
    void dispatchByKind_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("readerShown");
        QTest::addColumn<bool>("progressActive");
        QTest::addColumn<QStringList>("status");
        QTest::addColumn<QStringList>("reads");
        QTest::addColumn<QStringList>("readerWrites");
        QTest::addColumn<QStringList>("progressWrites");
        const QStringList none;
        QTest::newRow("WE: progress active, reader closed")
            << "WE 1 1024 65535" << false << true << none << none << none << QStringList{"WE 1 1024 65535"};
        QTest::newRow("WE: reader shown, progress inactive")
            << "WE 1 4 7" << true << false << none << none << QStringList{"WE 1 4 7"} << none;
        QTest::newRow("WE: nobody waits") << "WE 1 4 7" << false << false << none << none << none << none;
        QTest::newRow("ST") << "ST 3 1" << false << false << QStringList{"ST 3 1"} << none << none << none;
        QTest::newRow("RE") << "RE 1 5 65535" << false << true << none << QStringList{"RE 1 5 65535"}
                            << none << none;
        QTest::newRow("unknown kind") << "XY 1 2 3" << true << true << none << none << none << none;
    }

    void dispatchByKind()
    {
        QFETCH(QString, answer);
        QFETCH(bool, readerShown);
        QFETCH(bool, progressActive);
        ReplyDispatch dispatch;
        TestStatusWindow status;
        TestTableReader reader;
        TestWriteProgress progress;
        reader.shownFlag = readerShown;
        progress.active = progressActive;
        dispatch.registerStatusWindow(&status);
        dispatch.registerTableReader(&reader);
        dispatch.registerWriteProgress(&progress);
        QSignalSpy log(&dispatch, &ReplyDispatch::logLine);

        // Each dispatch must log exactly one line made of the fixed prefix and the raw answer
        // text, and it must leave no tokens in ReplyTokens.
        dispatch.Dispatch({answer, TokenizeReply(answer)});

        QTEST(status.shown, "status");
        QTEST(reader.reads, "reads");
        QTEST(reader.writes, "readerWrites");
        QTEST(progress.writes, "progressWrites");
        QCOMPARE(log.size(), 1);
        QCOMPARE(log.at(0).at(0).toString(), QStringLiteral("Link71 je poslao sledeći tekst: ") + answer);
        QCOMPARE(dispatch.ReplyTokens.Count(), 0);
    }

    // The write progress records the third answer as "WE 1 1 1", so the extra token is dropped and
    // is not carried into the following answer. An ST answer with no status window registered is
    // consumed without effect.
    void tokensNobodyTakesDoNotBlockLaterAnswers()
    {
        ReplyDispatch dispatch;
        TestWriteProgress progress;
        dispatch.registerWriteProgress(&progress);
        progress.active = true;
        // An unknown answer, a status answer with no status window, a write answer with
        // a token too many: none of them may shift the next answer.
        for (const char *text : {"XX 9 9", "ST 3 1", "WE 1 1 1 extra"})
            dispatch.Dispatch({QString::fromLatin1(text), TokenizeReply(QString::fromLatin1(text))});
        dispatch.Dispatch({QStringLiteral("WE 1 2 3"), TokenizeReply(QStringLiteral("WE 1 2 3"))});
        QCOMPARE(progress.writes, QStringList({"WE 1 1 1", "WE 1 2 3"}));
    }

    // An answer marked incomplete still produces its log line, but it is not handed to the reader,
    // even though its kind is RE.
    void incompleteAnswerIsLoggedButReachesNobody()
    {
        ReplyDispatch dispatch;
        TestTableReader reader;
        dispatch.registerTableReader(&reader);
        QSignalSpy log(&dispatch, &ReplyDispatch::logLine);
        ReplyAnswer cut{QStringLiteral("RE 1 5"), TokenizeReply(QStringLiteral("RE 1 5")), false};
        dispatch.Dispatch(cut);
        QCOMPARE(log.size(), 1);
        QVERIFY(reader.reads.isEmpty());
        QCOMPARE(dispatch.ReplyTokens.Count(), 0);
    }

    void commErrorEffectsFollowTheWindowsState_data()
    {
        QTest::addColumn<bool>("readerShown");
        QTest::addColumn<bool>("progressActive");
        QTest::newRow("both") << true << true;
        QTest::newRow("reader only") << true << false;
        QTest::newRow("progress only") << false << true;
        QTest::newRow("neither") << false << false;
    }

    // CommErrorEffects closes the write progress once, only if it is active. It calls the reader's
    // gray function with false once, only if the reader is shown.
    void commErrorEffectsFollowTheWindowsState()
    {
        QFETCH(bool, readerShown);
        QFETCH(bool, progressActive);
        ReplyDispatch dispatch;
        TestTableReader reader;
        TestWriteProgress progress;
        reader.shownFlag = readerShown;
        progress.active = progressActive;
        dispatch.registerTableReader(&reader);
        dispatch.registerWriteProgress(&progress);
        dispatch.CommErrorEffects();
        QCOMPARE(progress.closed, progressActive ? 1 : 0);
        QCOMPARE(reader.grayCalls, readerShown ? QList<bool>{false} : QList<bool>{});
    }

    void listenerDispatchesEveryAnswerOfOneConnectionInOrder()
    {
        // Port 0 lets the system pick a free port, which is read back through serverPort().
        ReplyListener listener(0, QHostAddress::LocalHost);
        QVERIFY(listener.Listen());
        QStringList received;
        connect(&listener, &ReplyListener::answerReceived, this,
                [&](const ReplyAnswer &answer) { received.append(answer.tokens.join(u' ')); });

        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, listener.serverPort());
        QVERIFY(socket.waitForConnected(5000));
        // Two answers in one write, then one split in the middle of a token.
        socket.write("WE 1 1024 65535\r\nST 3 1\r\nRE 1 5 65");
        QVERIFY(socket.waitForBytesWritten(5000));
        // Two answers must arrive while the connection is still open. The third waits because its
        // last token, "65", may still grow.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 5000);
        socket.write("535");
        QVERIFY(socket.waitForBytesWritten(5000));
        // Ending the connection lets the splitter release the held "RE 1 5 65535" as the third
        // answer, in order after the first two.
        socket.disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, 5000);
        QCOMPARE(received, QStringList({"WE 1 1024 65535", "ST 3 1", "RE 1 5 65535"}));
    }

    void closedListenerTakesNoConnectionsAndReopens()
    {
        // Close stops listening, and a later Listen on the same object must succeed again.
        ReplyListener listener(0, QHostAddress::LocalHost);
        QVERIFY(listener.Listen());
        listener.Close();
        QVERIFY(!listener.isListening());
        QVERIFY(listener.Listen());
        QVERIFY(listener.isListening());
    }
};

QTEST_GUILESS_MAIN(TestReplies)
#include "tst_replies.moc"

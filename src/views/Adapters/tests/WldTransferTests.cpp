// The beam-data transfer against a real listener on the loopback address at a
// port the system picks: every case reads what arrived to the end of the stream.
#include "src/data/Export/BeamInfoXml.h"
#include "src/views/Adapters/WldFileTransferer.h"
#include "testing/Loudspeakers.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace quanvel;

namespace {

// The short interval of most cases: long enough that a loaded machine still
// drains a few megabytes between two checks.
constexpr int kShortInterval = 200;

// Stands in for the DSP design application: accepts connections and, by mode,
// reads each stream to its end, closes at once, resets after 1 kB or never reads.
class Peer : public QObject
{
public:
    enum class Mode { ReadAll, CloseAtOnce, ResetAfter1k, NeverRead };

    struct Stream
    {
        QPointer<QTcpSocket> socket;
        QByteArray bytes;
        bool ended = false; // end of stream seen
    };

    explicit Peer(Mode m) : mode(m)
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection())
                accept(s);
        });
        EXPECT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0)) << server.errorString().toStdString();
    }

    quint16 port() const { return server.serverPort(); }

    // From now on every stream is read to its end.
    void resumeReading()
    {
        mode = Mode::ReadAll;
        for (auto& stream : streams) {
            if (!stream->socket || stream->ended)
                continue;
            stream->socket->setReadBufferSize(0);
            follow(stream.get());
        }
    }
    int ended() const
    {
        int n = 0;
        for (const auto& s : streams)
            n += s->ended ? 1 : 0;
        return n;
    }

    Mode mode;
    QTcpServer server;
    std::vector<std::unique_ptr<Stream>> streams;

private:
    void accept(QTcpSocket* s)
    {
        streams.push_back(std::make_unique<Stream>());
        Stream* stream = streams.back().get();
        stream->socket = s;
        switch (mode) {
        case Mode::CloseAtOnce:
            s->close();
            stream->ended = true;
            return;
        case Mode::ResetAfter1k:
            // The toolkit holds at most 1 kB; the rest stays unread in the
            // kernel, so that closing resets the connection.
            s->setReadBufferSize(1024);
            break;
        case Mode::NeverRead:
            s->setReadBufferSize(1);
            return;
        case Mode::ReadAll:
            break;
        }
        follow(stream);
    }

    void follow(Stream* stream)
    {
        QTcpSocket* s = stream->socket;
        connect(s, &QTcpSocket::readyRead, this, [this, stream] { read(stream); });
        connect(s, &QTcpSocket::disconnected, this, [this, stream] {
            read(stream);
            stream->ended = true;
        });
        read(stream);
        if (s->state() != QAbstractSocket::ConnectedState)
            stream->ended = true;
    }

    void read(Stream* stream)
    {
        if (!stream->socket || stream->ended)
            return;
        if (mode == Mode::ResetAfter1k) {
            if (stream->socket->bytesAvailable() < 1024)
                return;
            stream->bytes += stream->socket->read(1024);
            stream->ended = true;
            stream->socket->abort();
            return;
        }
        stream->bytes += stream->socket->readAll();
    }
};

// Points the transferer at a port for the life of the scope.
class Target
{
public:
    Target(quint16 port, int intervalMs)
    {
        WldTransferTarget t;
        t.port = port;
        t.intervalMs = intervalMs;
        WldFileTransferer::setTarget(t);
    }
    ~Target() { WldFileTransferer::setTarget(WldTransferTarget()); }
};

quint16 closedPort()
{
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// A document of a real three-module array, named with characters beyond ASCII.
QString document()
{
    if (!test::standardPackageLoaded())
        return QStringLiteral("<?xml version=\"1.0\"?>\n<Pyxo10 name=\"Bühne – links\"/>\n");
    auto array = test::makeArray(3, 2);
    array->setName("Bühne – links");
    QString text;
    writeBeamInfoXml(text, array);
    return text;
}

QString bigText(int megabytes)
{
    return QString(megabytes * 1024 * 1024, QLatin1Char('x'));
}

struct Report
{
    bool ok = false;
    QString message;
};

Report reportOf(const QSignalSpy& spy, int i = 0)
{
    return {spy.at(i).at(0).toBool(), spy.at(i).at(1).toString()};
}

} // namespace

TEST(WldTransfer, ListenerReceivesTheDocumentThenTheEndOfTheStream)
{
    Peer peer(Peer::Mode::ReadAll);
    Target target(peer.port(), kShortInterval);
    WldFileTransferer transferer;
    QSignalSpy spy(&transferer, &WldFileTransferer::transferCompleted);

    const QString text = document();
    const QByteArray utf8 = text.toUtf8();
    ASSERT_NE(utf8.size(), text.size()); // the name is beyond ASCII
    transferer.transfer(text);
    EXPECT_TRUE(transferer.isBusy());
    ASSERT_TRUE(spy.wait(10000));
    const Report r = reportOf(spy);
    EXPECT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.message, QString::number(utf8.size()));
    EXPECT_FALSE(transferer.isBusy());

    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.ended() == 1; }, 10000));
    ASSERT_EQ(peer.streams.size(), 1u);
    EXPECT_EQ(peer.streams[0]->bytes, utf8);
    QDomDocument doc;
    EXPECT_TRUE(doc.setContent(peer.streams[0]->bytes));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Pyxo10"));
    EXPECT_EQ(spy.count(), 1);
}

// Success is told once the bytes have left: a send made as soon as a
// multi-megabyte one is reported reuses the socket and arrives whole too.
TEST(WldTransfer, SendRightAfterASuccessArrivesWhole)
{
    Peer peer(Peer::Mode::ReadAll);
    Target target(peer.port(), kShortInterval);
    WldFileTransferer transferer;
    QSignalSpy spy(&transferer, &WldFileTransferer::transferCompleted);

    const QString first = bigText(8);
    const QString second = document();
    QObject::connect(&transferer, &WldFileTransferer::transferCompleted, &transferer,
            [&] {
                if (spy.count() == 1)
                    transferer.transfer(second);
            },
            Qt::QueuedConnection);
    transferer.transfer(first);

    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 20000));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(reportOf(spy, i).ok) << i << ": " << reportOf(spy, i).message.toStdString();
    EXPECT_EQ(reportOf(spy, 0).message, QString::number(first.toUtf8().size()));
    EXPECT_EQ(reportOf(spy, 1).message, QString::number(second.toUtf8().size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.ended() == 2; }, 10000));
    ASSERT_EQ(peer.streams.size(), 2u);
    EXPECT_TRUE(peer.streams[0]->bytes == first.toUtf8());
    EXPECT_TRUE(peer.streams[1]->bytes == second.toUtf8());
}

// Each failure is reported once, as a failure with a reason; a transfer
// started afterwards to a listening peer succeeds, so nothing was left behind.
TEST(WldTransfer, FailuresAreReportedOnceWithTheirReason)
{
    struct Case
    {
        const char* what;
        std::function<std::unique_ptr<Peer>()> peer;
        QString text;
        const char* message; // empty: any reason
    };
    const Case cases[] = {
        {"no listener", [] { return std::unique_ptr<Peer>(); }, document(), "connection was refused"},
        {"peer closing at once", [] { return std::make_unique<Peer>(Peer::Mode::CloseAtOnce); }, bigText(4), ""},
        {"peer resetting after 1 kB", [] { return std::make_unique<Peer>(Peer::Mode::ResetAfter1k); }, bigText(8), ""},
        {"peer never reading", [] { return std::make_unique<Peer>(Peer::Mode::NeverRead); }, bigText(24),
         "socket did not receive data from the distant end in an expected time"},
    };
    Peer good(Peer::Mode::ReadAll);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto peer = c.peer();
        WldFileTransferer transferer;
        QSignalSpy spy(&transferer, &WldFileTransferer::transferCompleted);
        {
            Target target(peer ? peer->port() : closedPort(), kShortInterval);
            transferer.transfer(c.text);
            ASSERT_TRUE(spy.wait(20000));
        }
        const Report r = reportOf(spy);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_NE(r.message, QString::number(c.text.toUtf8().size()));
        if (*c.message) {
            EXPECT_EQ(r.message, QLatin1String(c.message));
        }
        if (peer && c.text.size() > 1024) {
            for (const auto& s : peer->streams)
                EXPECT_LT(s->bytes.size(), c.text.size());
        }

        const size_t before = good.streams.size();
        Target target(good.port(), kShortInterval);
        transferer.transfer(QStringLiteral("next"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 10000));
        EXPECT_TRUE(reportOf(spy, 1).ok) << reportOf(spy, 1).message.toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return good.ended() == int(before) + 1; }, 10000));
        EXPECT_EQ(good.streams.back()->bytes, QByteArray("next"));
    }
}

TEST(WldTransfer, SendWhileBusyIsDroppedAndEmptyTextSendsNothing)
{
    Peer peer(Peer::Mode::ReadAll);
    Target target(peer.port(), kShortInterval);
    WldFileTransferer transferer;
    QSignalSpy spy(&transferer, &WldFileTransferer::transferCompleted);

    transferer.transfer(QStringLiteral("first"));
    transferer.transfer(QStringLiteral("second"));
    ASSERT_TRUE(spy.wait(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.ended() == 1; }, 10000));

    transferer.transfer(QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.ended() == 2; }, 10000));

    // One report per started send, none for the dropped one.
    ASSERT_EQ(peer.streams.size(), 2u);
    EXPECT_EQ(peer.streams[0]->bytes, QByteArray("first"));
    EXPECT_TRUE(reportOf(spy, 0).ok);
    EXPECT_EQ(reportOf(spy, 0).message, QStringLiteral("5"));
    EXPECT_TRUE(peer.streams[1]->bytes.isEmpty());
    EXPECT_TRUE(reportOf(spy, 1).ok);
    EXPECT_EQ(reportOf(spy, 1).message, QStringLiteral("0"));
    EXPECT_EQ(spy.count(), 2);
}

// A report slot cannot start the next send from within the report.
TEST(WldTransfer, SendFromTheReportIsDropped)
{
    Peer peer(Peer::Mode::ReadAll);
    Target target(peer.port(), kShortInterval);
    WldFileTransferer transferer;
    QSignalSpy spy(&transferer, &WldFileTransferer::transferCompleted);
    QObject::connect(&transferer, &WldFileTransferer::transferCompleted, &transferer,
            [&] { transferer.transfer(QStringLiteral("again")); });
    transferer.transfer(QStringLiteral("once"));
    ASSERT_TRUE(spy.wait(10000));
    EXPECT_FALSE(transferer.isBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.ended() == 1; }, 10000));
    EXPECT_EQ(peer.streams.size(), 1u);
}

// Destroyed while connecting and while bytes drain: no report, no crash, and
// the peer sees the connection end.
TEST(WldTransfer, DestroyedWhileBusy)
{
    for (const bool draining : {false, true}) {
        SCOPED_TRACE(draining ? "draining" : "connecting");
        Peer peer(draining ? Peer::Mode::NeverRead : Peer::Mode::ReadAll);
        Target target(peer.port(), kShortInterval);
        int reports = 0;
        auto transferer = std::make_unique<WldFileTransferer>();
        QObject::connect(transferer.get(), &WldFileTransferer::transferCompleted, [&] { ++reports; });
        transferer->transfer(draining ? bigText(24) : QStringLiteral("gone"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.streams.size() == size_t(1); }, 10000));
        if (draining) { // the first check has written into the socket
            ASSERT_TRUE(QTest::qWaitFor([&] { return peer.streams[0]->socket->bytesAvailable() > 0; }, 10000));
        } else {
            EXPECT_TRUE(transferer->isBusy());
        }
        transferer.reset();

        peer.resumeReading();
        ASSERT_TRUE(QTest::qWaitFor([&] { return peer.ended() == 1; }, 10000));
        EXPECT_LT(peer.streams[0]->bytes.size(), draining ? 24 * 1024 * 1024 : 1);
        // Checks left pending by the transferer would have run by now.
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return clock.elapsed() > 4 * kShortInterval; }, 10000));
        EXPECT_EQ(reports, 0);
    }
}

// With the real interval the checks run a second apart: success at the first
// check, a refused connection at the third.
TEST(WldTransfer, ChecksRunOnceASecond)
{
    Peer peer(Peer::Mode::ReadAll);
    WldFileTransferer transferer;
    QSignalSpy spy(&transferer, &WldFileTransferer::transferCompleted);
    QElapsedTimer clock;
    {
        Target target(peer.port(), WldTransferTarget().intervalMs);
        clock.start();
        transferer.transfer(QStringLiteral("timed"));
        ASSERT_TRUE(spy.wait(10000));
    }
    const qint64 success = clock.elapsed();
    EXPECT_TRUE(reportOf(spy).ok);
    EXPECT_GE(success, 900);
    EXPECT_LT(success, 2500);
    {
        Target target(closedPort(), WldTransferTarget().intervalMs);
        clock.start();
        transferer.transfer(QStringLiteral("timed"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return spy.count() == 2; }, 15000));
    }
    const qint64 failure = clock.elapsed();
    EXPECT_FALSE(reportOf(spy, 1).ok);
    EXPECT_EQ(reportOf(spy, 1).message, QStringLiteral("connection was refused"));
    EXPECT_GE(failure, 2900);
    EXPECT_LT(failure, 8000);
}

TEST(WldTransfer, SocketErrorTexts)
{
    const std::pair<int, const char*> cases[] = {
        {0, "connection was refused"},
        {1, "remote host closed the connection"},
        {2, "specified host was not found"},
        {3, "socket encountered an access error"},
        {4, "socket unable to obtain necessary resources"},
        {5, "socket did not receive data from the distant end in an expected time"},
        {6, "unknown socket error encountered '6'"},
        {7, "socket encountered a general network failure"},
        {8, "socket address is already in use"},
        {9, "socket addresses is not available"},
        {10, "unsupported socket operation requested"},
        {11, "socket unable to finish requested operation"},
        {-1, "unknown socket error encountered '-1'"},
        {12, "unknown socket error encountered '12'"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(WldFileTransferer::socketErrorText(code), QLatin1String(text)) << code;

    const WldTransferTarget defaults;
    EXPECT_EQ(defaults.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(defaults.port, 10003);
    EXPECT_EQ(defaults.intervalMs, 1000);
}

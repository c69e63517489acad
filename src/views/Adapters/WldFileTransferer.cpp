#include "src/views/Adapters/WldFileTransferer.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QMap>

namespace quanvel {

namespace {

constexpr int kChecks = 3;
// Ticks without a byte leaving before a stalled transfer is given up.
constexpr int kStalledTicks = 3;

WldTransferTarget& currentTarget()
{
    static WldTransferTarget t;
    return t;
}

const QMap<int, QString>& errorTexts()
{
    static const QMap<int, QString> texts = [] {
        auto tr = [](const char* text) { return QCoreApplication::translate("WldFileTransferer", text); };
        QMap<int, QString> m;
        m.insert(QAbstractSocket::ConnectionRefusedError, tr("connection was refused"));
        m.insert(QAbstractSocket::RemoteHostClosedError, tr("remote host closed the connection"));
        m.insert(QAbstractSocket::HostNotFoundError, tr("specified host was not found"));
        m.insert(QAbstractSocket::SocketAccessError, tr("socket encountered an access error"));
        m.insert(QAbstractSocket::SocketResourceError, tr("socket unable to obtain necessary resources"));
        m.insert(QAbstractSocket::SocketTimeoutError,
                 tr("socket did not receive data from the distant end in an expected time"));
        m.insert(QAbstractSocket::NetworkError, tr("socket encountered a general network failure"));
        m.insert(QAbstractSocket::AddressInUseError, tr("socket address is already in use"));
        m.insert(QAbstractSocket::SocketAddressNotAvailableError, tr("socket addresses is not available"));
        m.insert(QAbstractSocket::UnsupportedSocketOperationError, tr("unsupported socket operation requested"));
        m.insert(QAbstractSocket::UnfinishedSocketOperationError, tr("socket unable to finish requested operation"));
        return m;
    }();
    return texts;
}

} // namespace

WldTransferTarget WldFileTransferer::target()
{
    return currentTarget();
}

void WldFileTransferer::setTarget(const WldTransferTarget& t)
{
    currentTarget() = t;
}

QString WldFileTransferer::socketErrorText(int code)
{
    const auto& texts = errorTexts();
    const auto it = texts.constFind(code);
    if (it != texts.constEnd())
        return *it;
    return QStringLiteral("unknown socket error encountered '") + QString::number(code) + QStringLiteral("'");
}

WldFileTransferer::WldFileTransferer(QObject* parent) : AdapterBase(parent)
{
    socket.setSocketOption(QAbstractSocket::LowDelayOption, false);
    connect(&socket, &QAbstractSocket::errorOccurred, this, &WldFileTransferer::onSocketError);
    connect(&socket, &QAbstractSocket::disconnected, this, &WldFileTransferer::onDisconnected);
    connect(&drainTimer, &QTimer::timeout, this, &WldFileTransferer::onDrainTick);
}

WldFileTransferer::~WldFileTransferer()
{
    // The socket outlives this body; what it signals while it closes must not
    // reach a half-destroyed transferer.
    socket.disconnect(this);
    drainTimer.stop();
    socket.disconnectFromHost();
    payload.clear();
}

void WldFileTransferer::transfer(const QString& text)
{
    if (busy)
        return;
    busy = true;
    phase = Phase::Connecting;
    retries = kChecks;
    const WldTransferTarget t = currentTarget();
    intervalMs = t.intervalMs;
    socket.connectToHost(QHostAddress(t.host), t.port, QIODevice::ReadWrite);
    QTimer::singleShot(intervalMs, this, &WldFileTransferer::doTransfer);
    payload = text.toUtf8();
}

void WldFileTransferer::doTransfer()
{
    if (phase != Phase::Connecting)
        return;

    if (socket.state() == QAbstractSocket::ConnectedState) {
        const qint64 n = payload.size();
        sent = 0;
        while (sent < n) {
            const qint64 r = socket.write(payload.constData() + sent, n - sent);
            if (r < 0) {
                fail(socketErrorText(socket.error()));
                return;
            }
            sent += r;
        }
        // Success is told only once the buffered bytes have left and the
        // socket has closed: the next send reuses this socket.
        phase = Phase::Draining;
        lastPending = socket.bytesToWrite();
        stalledTicks = 0;
        socket.disconnectFromHost();
        if (phase != Phase::Draining)
            return; // closed at once, nothing was buffered
        if (socket.state() == QAbstractSocket::UnconnectedState) {
            onDisconnected();
            return;
        }
        drainTimer.start(intervalMs);
        return;
    }

    if (--retries > 0) {
        QTimer::singleShot(intervalMs, this, &WldFileTransferer::doTransfer);
        return;
    }

    const QString message = socketErrorText(socket.error());
    socket.disconnectFromHost();
    finish(false, message);
}

void WldFileTransferer::onSocketError(QAbstractSocket::SocketError code)
{
    // While connecting, the checks decide; once bytes are on their way, an
    // error (a reset, a closed peer) means they did not all arrive.
    if (phase != Phase::Draining)
        return;
    fail(socketErrorText(code));
}

void WldFileTransferer::onDisconnected()
{
    if (phase != Phase::Draining)
        return;
    if (socket.bytesToWrite() > 0) {
        finish(false, socketErrorText(socket.error()));
        return;
    }
    finish(true, QString::number(sent));
}

void WldFileTransferer::onDrainTick()
{
    if (phase != Phase::Draining)
        return;
    const qint64 pending = socket.bytesToWrite();
    if (pending != lastPending) {
        lastPending = pending;
        stalledTicks = 0;
        return;
    }
    if (++stalledTicks < kStalledTicks)
        return;
    // Nothing left the buffer for the whole bound: the receiver is stuck.
    fail(socketErrorText(QAbstractSocket::SocketTimeoutError));
}

void WldFileTransferer::fail(const QString& message)
{
    // Leaves the draining phase first: aborting signals the disconnection,
    // which must not be taken for a finished transfer.
    phase = Phase::Idle;
    socket.abort();
    finish(false, message);
}

void WldFileTransferer::finish(bool ok, const QString& message)
{
    phase = Phase::Idle;
    drainTimer.stop();
    retries = kChecks;
    payload.clear();
    emit transferCompleted(ok, message);
    busy = false;
}

} // namespace quanvel

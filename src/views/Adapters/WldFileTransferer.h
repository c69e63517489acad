#pragma once

// Sends one text, the beam-information document, to the DSP design
// application over a plain TCP stream: connect, write every UTF-8 byte, close.
// The end of the connection is the end of the document; there is no framing
// and no reply. The connection is tested by single-shot timers so that the
// event loop never blocks, and every started transfer is reported exactly once.

#include "src/views/Adapters/AdapterBase.h"

#include <QByteArray>
#include <QString>
#include <QTcpSocket>
#include <QTimer>

namespace quanvel {

// Where the receiver listens and how often the connection is checked. The
// application keeps the defaults; tests point it at a listener of their own.
struct WldTransferTarget
{
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 10003;
    int intervalMs = 1000;
};

class WldFileTransferer : public AdapterBase
{
    Q_OBJECT

public:
    explicit WldFileTransferer(QObject* parent = nullptr);
    ~WldFileTransferer() override;

    // Starts one transfer; a text sent while another transfer runs is dropped.
    void transfer(const QString& text);

    bool isBusy() const { return busy; }

    // The target of transfers started from now on.
    static WldTransferTarget target();
    static void setTarget(const WldTransferTarget& t);

    // The message of a socket error code, or "unknown socket error encountered 'N'".
    static QString socketErrorText(int code);

signals:
    // On success errorMessage is the number of bytes sent, in decimal.
    void transferCompleted(bool wasSuccessful, QString errorMessage);

public slots:
    // One connection check, run by the transferer's own timers.
    void doTransfer();

private:
    enum class Phase { Idle, Connecting, Draining };

    void onSocketError(QAbstractSocket::SocketError code);
    void onDisconnected();
    void onDrainTick();
    void fail(const QString& message);
    void finish(bool ok, const QString& message);

    QTcpSocket socket;
    QByteArray payload;
    bool busy = false;
    int retries = 3;

    Phase phase = Phase::Idle;
    int intervalMs = 1000;
    // While the written bytes drain: how many ticks have passed without progress.
    QTimer drainTimer;
    qint64 lastPending = -1;
    int stalledTicks = 0;
    qint64 sent = 0;
};

} // namespace quanvel

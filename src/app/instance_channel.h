#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;
class QTimer;

namespace vorlan {

// The way from a second start of the editor to the one already running for the same user:
// the second start hands the files it was asked to open over and ends, the running one opens
// them. One channel per user, on a local socket only that user can reach.
//
// A message is the magic "VLNOPEN1", the payload's size as a 32-bit big-endian number, and
// the payload: each absolute file name in UTF-8, ended by a zero byte. The listener answers a
// message it accepts with "VLNOK\n"; anything else it drops unanswered. The sender then says
// "VLNGO\n" and only then do the files count as handed over: a sender that gave up waiting
// opens them itself, and the listener, which may answer much later, must not open them too.
class InstanceChannel : public QObject {
    Q_OBJECT
  public:
    static constexpr qsizetype MaxPayloadBytes = 1024 * 1024;
    static constexpr int MaxFiles = 4096;

    explicit InstanceChannel(QString name, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // This user's channel: a full path in the user's private runtime folder (a pipe name on
    // Windows). Empty when there is no place that only this user can reach; the program then
    // neither hands over nor listens.
    static QString UserChannelName();
    // The name the channel gets inside a private folder; empty when the path is too long for
    // a socket address.
    static QString ChannelNameIn(const QString& folder);

    // The message for these names, taken as they are.
    static QByteArray EncodeMessage(const QStringList& names);

    const QString& Name() const { return name_; }

    // Sender: gives the files (relative names are taken from the current folder) to the
    // editor listening on the channel and waits at most timeoutMs for its answer. True only
    // when it took them; the caller then has nothing more to do.
    bool HandOver(const QStringList& files, int timeoutMs = 2000) const;

    // Starts listening unless another editor answers on the channel already. A socket file
    // that nobody answers on is left from an editor that crashed, and is replaced.
    bool Listen();
    bool IsListening() const;
    void Close();
    // Files handed over whose delivery is still queued; taken by an editor that is ending.
    QStringList TakeUndelivered();

  signals:
    // The absolute names of one accepted message, delivered from the event loop after the
    // sender has been answered.
    void filesReceived(const QStringList& files);

  private:
    // What has arrived on one connection so far.
    struct Message {
        QByteArray bytes;
        QTimer* idle = nullptr;
        // Once answered: the names, waiting for the sender's go.
        QStringList files;
        bool answered = false;
    };

    bool Answers() const;
    void Accept();
    void Read(QLocalSocket* socket, Message& message);
    void Drop(QLocalSocket* socket);
    void Deliver(const QStringList& files);

    QString name_;
    QLocalServer* server_ = nullptr;
    QStringList undelivered_;
};

}  // namespace vorlan

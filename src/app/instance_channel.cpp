#include "app/instance_channel.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <QtEndian>
#include <memory>
#include <optional>
#include <utility>

#ifdef Q_OS_UNIX
#include <pwd.h>
#include <unistd.h>
#endif
#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>
#endif

namespace vorlan {

namespace {

constexpr char Magic[] = "VLNOPEN1";
constexpr qsizetype MagicBytes = sizeof(Magic) - 1;
constexpr qsizetype HeaderBytes = MagicBytes + 4;
constexpr char Answer[] = "VLNOK\n";
constexpr qsizetype AnswerBytes = sizeof(Answer) - 1;
constexpr char Go[] = "VLNGO\n";
constexpr qsizetype GoBytes = sizeof(Go) - 1;
// How long the sender may take to say its go once it has the answer in hand.
constexpr int GoTimeoutMs = 1000;
// A sender of ours writes its message at once; one that stalls must not keep a slot.
constexpr int IdleTimeoutMs = 5000;
constexpr int MaxConnections = 32;
constexpr int ProbeTimeoutMs = 1000;
// Room in a socket address (104 bytes on some systems) for the name and for the temporary
// name the listener binds first.
constexpr qsizetype MaxSocketPathBytes = 100;

int Remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
}

// Only characters that are safe in a file or pipe name.
QString Sanitized(QString text) {
    for (QChar& c : text) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') &&
            c != QLatin1Char('_') && c != QLatin1Char('.')) {
            c = QLatin1Char('_');
        }
    }
    return text;
}

// The user's login name.
QString UserTag() {
    QString user;
#ifdef Q_OS_UNIX
    if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name) {
        user = QString::fromLocal8Bit(entry->pw_name);
    }
    if (user.isEmpty()) {
        user = QStringLiteral("uid%1").arg(::geteuid());
    }
#else
    user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty()) {
        user = QStringLiteral("user");
    }
#endif
    return Sanitized(user);
}

#ifdef Q_OS_UNIX
// The display the editor shows on: a file opened from one display must not open in an editor
// shown on another, though both share the user's runtime folder.
QString DisplayTag() {
    QString tag;
    for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        QString display = qEnvironmentVariable(variable);
        if (display.startsWith(QLatin1Char(':'))) {
            display.remove(0, 1);
        }
        if (!display.isEmpty()) {
            tag += QLatin1Char('-') + Sanitized(display.left(32));
        }
    }
    return tag;
}
#endif

#ifdef Q_OS_UNIX
// Only a folder that this user owns and nobody else may enter keeps the socket to ourselves.
bool IsPrivateFolder(const QString& folder) {
    const QFileInfo info(folder);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    return !folder.isEmpty() && info.isDir() && info.ownerId() == ::geteuid() &&
           (info.permissions() & others) == 0;
}
#endif

#ifdef Q_OS_WIN
// The account a token runs as (a TOKEN_USER), or nothing.
std::vector<BYTE> UserOf(HANDLE token) {
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) {
        return {};
    }
    std::vector<BYTE> buffer(size);
    if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        return {};
    }
    return buffer;
}

std::vector<BYTE> UserOfProcess(HANDLE process) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) {
        return {};
    }
    std::vector<BYTE> user = UserOf(token);
    ::CloseHandle(token);
    return user;
}

// Pipe names are shared by every user of the machine, so a pipe under this user's name may
// be someone else's who made it first: only a server that runs as this user gets the names.
bool ServedByThisUser(HANDLE pipe) {
    ULONG serverPid = 0;
    if (!::GetNamedPipeServerProcessId(pipe, &serverPid)) {
        return false;
    }
    HANDLE server = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, serverPid);
    if (server == nullptr) {
        return false;  // another user's process, as a rule
    }
    std::vector<BYTE> theirs = UserOfProcess(server);
    ::CloseHandle(server);
    std::vector<BYTE> ours = UserOfProcess(::GetCurrentProcess());
    return !theirs.empty() && !ours.empty() &&
           ::EqualSid(reinterpret_cast<TOKEN_USER*>(theirs.data())->User.Sid,
                      reinterpret_cast<TOKEN_USER*>(ours.data())->User.Sid);
}
#endif

// The names of one payload, or nothing when any part of it is not what a sender of ours
// writes.
std::optional<QStringList> DecodePayload(QByteArrayView payload) {
    if (payload.isEmpty() || payload.back() != '\0') {
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString text = utf8(payload);
    if (utf8.hasError()) {
        return std::nullopt;
    }
    QStringList names = text.split(QChar(0));
    names.removeLast();  // after the last terminator
    if (names.size() > InstanceChannel::MaxFiles) {
        return std::nullopt;
    }
    for (QString& name : names) {
        // A name starting with ':' is one of the program's resources, not a file.
        if (name.isEmpty() || name.startsWith(QLatin1Char(':')) || !QDir::isAbsolutePath(name)) {
            return std::nullopt;
        }
        name = QDir::cleanPath(name);
    }
    return names;
}

}  // namespace

InstanceChannel::InstanceChannel(QString name, QObject* parent)
    : QObject(parent), name_(std::move(name)) {}

InstanceChannel::~InstanceChannel() {
    Close();
}

QString InstanceChannel::ChannelNameIn(const QString& folder) {
#ifdef Q_OS_UNIX
    const QString name =
        QDir(folder).filePath(QStringLiteral("vorlan-") + UserTag() + DisplayTag());
#else
    const QString name = QDir(folder).filePath(QStringLiteral("vorlan-") + UserTag());
#endif
    const qsizetype folderBytes = QFile::encodeName(folder).size();
    if (QFile::encodeName(name).size() > MaxSocketPathBytes ||
        folderBytes + 16 > MaxSocketPathBytes) {
        return QString();
    }
    return name;
}

QString InstanceChannel::UserChannelName() {
#ifdef Q_OS_UNIX
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (IsPrivateFolder(runtime)) {
        if (const QString name = ChannelNameIn(runtime); !name.isEmpty()) {
            return name;
        }
    }
    // Some systems give each user a private temporary folder instead.
    const QString temp = QDir::tempPath();
    return IsPrivateFolder(temp) ? ChannelNameIn(temp) : QString();
#else
    // A pipe name; access to the pipe is limited to this user when it is created.
    return QStringLiteral("vorlan-") + UserTag();
#endif
}

QByteArray InstanceChannel::EncodeMessage(const QStringList& names) {
    QByteArray payload;
    for (const QString& name : names) {
        payload += name.toUtf8();
        payload += '\0';
    }
    QByteArray message(Magic, MagicBytes);
    char size[4];
    qToBigEndian(static_cast<quint32>(payload.size()), size);
    message.append(size, 4);
    message += payload;
    return message;
}

bool InstanceChannel::HandOver(const QStringList& files, int timeoutMs) const {
    if (name_.isEmpty() || files.isEmpty() || files.size() > MaxFiles) {
        return false;
    }
    // The running editor has a working folder of its own.
    QStringList absolute;
    for (const QString& file : files) {
        absolute << QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    }
    const QByteArray message = EncodeMessage(absolute);
    if (message.size() > HeaderBytes + MaxPayloadBytes) {
        return false;
    }
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(Remaining(deadline))) {
        return false;
    }
#ifdef Q_OS_WIN
    if (!ServedByThisUser(reinterpret_cast<HANDLE>(socket.socketDescriptor()))) {
        return false;
    }
#endif
    socket.write(message);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(Remaining(deadline))) {
            return false;
        }
    }
    QByteArray answer;
    while (answer.size() < AnswerBytes) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(Remaining(deadline))) {
            answer += socket.read(AnswerBytes - answer.size());
            break;
        }
        answer += socket.read(AnswerBytes - answer.size());
    }
    if (answer != QByteArrayView(Answer, AnswerBytes)) {
        return false;
    }
    // The answer came in time: from the go on, the running editor opens the files.
    socket.write(Go, GoBytes);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(GoTimeoutMs)) {
            return false;
        }
    }
    socket.disconnectFromServer();
    return true;
}

bool InstanceChannel::Answers() const {
    QLocalSocket probe;
    probe.connectToServer(name_);
    const bool connected = probe.waitForConnected(ProbeTimeoutMs);
    const QLocalSocket::LocalSocketError error = probe.error();
    probe.abort();
    // Only a refusal or a missing name means nobody is there; a listener too busy to accept
    // in time is still alive, and its name must not be taken from it.
    return connected || (error != QLocalSocket::ConnectionRefusedError &&
                         error != QLocalSocket::ServerNotFoundError);
}

bool InstanceChannel::Listen() {
    if (name_.isEmpty() || IsListening()) {
        return false;
    }
    // Two starts at the same moment must not both decide that the name is free: the lock
    // makes the look and the taking one step. It is only an aid: without it the look alone
    // still keeps a running editor's name.
    const QString lockPath = QDir::isAbsolutePath(name_)
                                 ? name_ + QStringLiteral(".lock")
                                 : QDir::temp().filePath(name_ + QStringLiteral(".lock"));
    QLockFile lock(lockPath);
    lock.tryLock(3000);
    if (Answers()) {
        return false;
    }
    // Nobody answered: what is left under the name was an editor's that ended without
    // removing it.
    QLocalServer::removeServer(name_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::Accept);
    if (!server_->listen(name_)) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    return true;
}

bool InstanceChannel::IsListening() const {
    return server_ != nullptr && server_->isListening();
}

void InstanceChannel::Close() {
    delete server_;  // with the connections still open, which are its children
    server_ = nullptr;
}

void InstanceChannel::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (server_->findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly).size() >
            MaxConnections) {
            Drop(socket);
            continue;
        }
        socket->setReadBufferSize(64 * 1024);  // what waits unread stays small, too
        auto message = std::make_shared<Message>();
        message->idle = new QTimer(socket);
        message->idle->setSingleShot(true);
        connect(message->idle, &QTimer::timeout, this, [this, socket] { Drop(socket); });
        message->idle->start(IdleTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this,
                [this, socket, message] { Read(socket, *message); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->bytesAvailable() > 0) {
            Read(socket, *message);
        }
    }
}

void InstanceChannel::Read(QLocalSocket* socket, Message& message) {
    QByteArray& buffer = message.bytes;
    if (message.answered) {
        // Nothing but the sender's go may follow the answer.
        buffer += socket->read(GoBytes + 1 - buffer.size());
        const qsizetype head = qMin(buffer.size(), GoBytes);
        if (QByteArrayView(buffer).first(head) != QByteArrayView(Go, head) ||
            buffer.size() > GoBytes) {
            Drop(socket);
            return;
        }
        if (buffer.size() == GoBytes) {
            message.idle->stop();
            socket->disconnect(this);  // the lambdas holding the message go
            socket->disconnectFromServer();
            Deliver(message.files);
        }
        return;
    }
    // Never more than one byte beyond the longest message: enough to know it is too long.
    const qsizetype limit = HeaderBytes + MaxPayloadBytes;
    buffer += socket->read(limit + 1 - buffer.size());
    const qsizetype head = qMin(buffer.size(), MagicBytes);
    if (QByteArrayView(buffer).first(head) != QByteArrayView(Magic, head)) {
        Drop(socket);
        return;
    }
    if (buffer.size() < HeaderBytes) {
        return;
    }
    const quint32 size = qFromBigEndian<quint32>(buffer.constData() + MagicBytes);
    if (size == 0 || size > MaxPayloadBytes) {
        Drop(socket);
        return;
    }
    const qsizetype total = HeaderBytes + static_cast<qsizetype>(size);
    if (buffer.size() < total) {
        return;
    }
    // A sender of ours writes one message and waits: anything after it is not from one.
    std::optional<QStringList> files;
    if (buffer.size() == total) {
        files = DecodePayload(QByteArrayView(buffer).sliced(HeaderBytes));
    }
    if (!files) {
        Drop(socket);
        return;
    }
    // A sender that gave up waiting closes without its go, and the files stay its own.
    message.files = *std::move(files);
    message.answered = true;
    buffer.clear();
    socket->write(Answer, AnswerBytes);
    message.idle->start(IdleTimeoutMs);
}

void InstanceChannel::Deliver(const QStringList& files) {
    undelivered_ += files;
    // Opening may ask the user something; the sender is done with the socket first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!undelivered_.isEmpty()) {
                emit filesReceived(std::exchange(undelivered_, QStringList()));
            }
        },
        Qt::QueuedConnection);
}

QStringList InstanceChannel::TakeUndelivered() {
    return std::exchange(undelivered_, QStringList());
}

void InstanceChannel::Drop(QLocalSocket* socket) {
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

}  // namespace vorlan

#include "core/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>

namespace lapwire::core {

namespace {
constexpr char SHOW_REQUEST[] = "show\n";
constexpr char SHOW_ANSWER[] = "shown\n";
constexpr int STEP_MS = 250;

// Longest Unix socket path that fits the system's address structure everywhere (108 bytes on
// Linux, 104 elsewhere, with the terminating zero).
constexpr qsizetype MAX_SOCKET_PATH = 100;

// A lock file that names no process is one whose start ended while writing it, unless it was made
// just now: a start that is still writing it holds it, except for the instant between making the
// file and locking it.
constexpr qint64 UNNAMED_LOCK_AGE_MS = 5000;

QString lock_file_in(const QString& folder)
{
    return folder + QStringLiteral("/lapwire.lock");
}
}  // namespace

SingleInstance::SingleInstance(QString folder, QString server_name, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), server_name_(std::move(server_name))
{
    // Only this user may connect: on Unix the socket's mode, on Windows the pipe's access list.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            serve(socket);
        }
    });
}

SingleInstance::~SingleInstance()
{
    server_.close();
    if (lock_) {
        lock_->unlock();
    }
}

QString SingleInstance::server_name_for(const QString& folder)
{
    // A name made from the folder, so that two settings folders never meet.
    const QByteArray digest =
        QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    const QString hashed = QStringLiteral("lapwire-") + QString::fromLatin1(digest);
#ifdef Q_OS_UNIX
    QString beside = QDir(folder).absoluteFilePath(QStringLiteral("lapwire.socket"));
    if (QFile::encodeName(beside).size() <= MAX_SOCKET_PATH) {
        return beside;
    }
    // A folder too deep for a socket path. A bare name would land in the shared temporary folder,
    // where another user could take it first and answer in this start's place; the runtime folder
    // belongs to this user alone (Qt checks its owner and makes it 0700).
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString in_runtime = runtime + u'/' + hashed + QStringLiteral(".socket");
    if (!runtime.isEmpty() && QFile::encodeName(in_runtime).size() <= MAX_SOCKET_PATH) {
        return in_runtime;
    }
    return {};  // nowhere private: later starts are not shown this one's window
#else
    // Windows' pipe names live in a namespace of their own; the pipe is made for this user only.
    return hashed;
#endif
}

SingleInstance::Role SingleInstance::claim(std::chrono::milliseconds patience)
{
    if (!QDir().mkpath(folder_)) {
        problem_ = SingleInstanceFailure{SingleInstanceFailure::Kind::no_lock,
                                         QStringLiteral("cannot create %1 for the lock file").arg(folder_)};
        return Role::unguarded;
    }
    lock_ = std::make_unique<QLockFile>(lock_file_in(folder_));
    // The lock is held for the whole run: it goes stale only when its process is gone, never by
    // age (QLockFile would otherwise take a lock older than 30 seconds for abandoned).
    lock_->setStaleLockTime(0);

    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (lock_->tryLock(0)) {
            listen();
            return Role::first;
        }
        if (lock_->error() != QLockFile::LockFailedError) {
            problem_ =
                SingleInstanceFailure{SingleInstanceFailure::Kind::no_lock,
                                      QStringLiteral("cannot create the lock file %1").arg(lock_file_in(folder_))};
            lock_.reset();
            return Role::unguarded;
        }
        // A lock left by a start that crashed is taken over. Removing it fails while a start
        // still holds it open, so a running start keeps its lock whatever the check said.
        if (!deadline.hasExpired() && holder_is_gone() && lock_->removeStaleLockFile()) {
            continue;
        }
        // Another start holds the lock: ask it to show its window.
        QLocalSocket socket;
        socket.connectToServer(server_name_);
        if (socket.waitForConnected(STEP_MS)) {
            socket.write(SHOW_REQUEST);
            if (socket.waitForBytesWritten(STEP_MS)) {
                while (!socket.canReadLine() && socket.waitForReadyRead(STEP_MS)) {}
                if (socket.readLine() == SHOW_ANSWER) {
                    lock_.reset();
                    return Role::second;
                }
            }
        }
        if (deadline.hasExpired()) {
            // It holds the lock but does not answer (still starting, or hung): a second window
            // would still be the fault this guards against, so this start ends all the same.
            problem_ = SingleInstanceFailure{SingleInstanceFailure::Kind::not_answered,
                                             QStringLiteral("the running Lapwire did not answer")};
            lock_.reset();
            return Role::second;
        }
        // The holder may be between taking the lock and listening, or may just have ended.
        QThread::msleep(50);
    }
}

bool SingleInstance::holder_is_gone() const
{
    // QLockFile writes the holder's process id, its program, the computer's name, the computer's
    // id and the boot's id, one a line. It already takes the lock of an ended process (or of
    // another program) for abandoned, but not that of a process id that came back: Windows hands
    // a crashed start's id to later processes, Wine often to the very next start, and in a
    // container every start may have the same id. So the id naming this start itself, an id
    // under which nothing runs now, and one under which another program runs, all say the holder
    // is gone.
    const QString path = lock_file_in(folder_);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;  // gone already: the next try takes the lock
    }
    const QList<QByteArray> lines = file.read(4096).split('\n');
    file.close();
    bool numeric = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&numeric);
    if (!numeric || pid <= 0) {
        const QDateTime written = QFileInfo(path).lastModified();
        return qAbs(written.msecsTo(QDateTime::currentDateTimeUtc())) > UNNAMED_LOCK_AGE_MS;
    }
    // The lock of a start on another computer sharing this folder: its ids mean nothing here.
    const QByteArray machine = lines.value(3).trimmed();
    if (!machine.isEmpty() && machine != QSysInfo::machineUniqueId()) {
        return false;
    }
    if (pid == QCoreApplication::applicationPid()) {
        return true;
    }
    const std::optional<QString> program = program_of_process(pid);
    if (!program) {
        return true;
    }
    if (program->isEmpty()) {
        return false;  // a process this user may not look into: left to QLockFile's judgement
    }
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
#ifdef Q_OS_WIN
    constexpr Qt::CaseSensitivity file_names = Qt::CaseInsensitive;
#else
    constexpr Qt::CaseSensitivity file_names = Qt::CaseSensitive;
#endif
    return program->compare(own, file_names) != 0;
}

void SingleInstance::listen()
{
    if (server_name_.isEmpty()) {
        problem_ = SingleInstanceFailure{
            SingleInstanceFailure::Kind::unreachable,
            QStringLiteral("later starts cannot reach this one: no private place for its socket")};
        return;
    }
    // A socket left by a start that crashed is ours to remove: the lock says no one else runs.
    QLocalServer::removeServer(server_name_);
    if (!server_.listen(server_name_)) {
        problem_ =
            SingleInstanceFailure{SingleInstanceFailure::Kind::unreachable,
                                  QStringLiteral("later starts cannot reach this one: %1").arg(server_.errorString())};
    }
}

void SingleInstance::serve(QLocalSocket* socket)
{
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (!socket->canReadLine()) {
            if (socket->bytesAvailable() > 64) {
                socket->abort();  // not a start of ours
            }
            return;
        }
        const QByteArray request = socket->readLine();
        if (request == SHOW_REQUEST) {
            socket->write(SHOW_ANSWER);
            socket->flush();
            emit show_requested();
        }
        socket->disconnectFromServer();
    });
}

}  // namespace lapwire::core

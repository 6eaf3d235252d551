#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace lapwire::core {

// Why the guard against a second window is off, or does not reach as far as it should.
struct SingleInstanceFailure final {
    enum class Kind {
        no_lock,       // the lock file cannot be made: this start runs unguarded
        not_answered,  // the start that holds the lock did not answer: this one ends all the same
        unreachable,   // this start holds the lock, but later starts cannot reach it
    };
    Kind kind;
    QString detail;  // in words for a log line
};

// One running Lapwire per settings folder. Two windows would each save their own copy of the
// favorites, and the last save would silently drop what the other added. The first start holds a
// lock file in the folder and listens on a local socket beside it; a later start finds the lock
// taken, asks the running one through the socket to show its window, and ends.
class SingleInstance final : public QObject {
    Q_OBJECT

public:
    enum class Role {
        first,      // this start runs; later starts reach it through show_requested
        second,     // another start runs and was asked to show itself: end this one
        unguarded,  // the folder allows no lock (read-only, say): run without the guard
    };

    // `folder` holds the lock file (created when missing); `server_name` names the local socket
    // (see server_name_for).
    SingleInstance(QString folder, QString server_name, QObject* parent = nullptr);
    ~SingleInstance() override;

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the lock, or reaches the start that holds it. A start that holds the lock but does not
    // answer yet (it is still starting) is asked again for up to `patience`.
    Role claim(std::chrono::milliseconds patience = std::chrono::milliseconds(3000));

    // Why the guard is off (Role::unguarded), the running start could not be reached, or later
    // starts cannot reach this one; nothing when all is well.
    const std::optional<SingleInstanceFailure>& problem() const { return problem_; }

    // The socket for a settings folder: a path beside the lock file where the system allows it
    // (a Unix socket readable by its owner only), else a name derived from the folder.
    static QString server_name_for(const QString& folder);

    // The file name of the program that process `pid` runs ("lapwire", "lapwire.exe"): nothing
    // when no process runs under that id (or only one that has ended and waits to be collected);
    // an empty text when one runs but this user may not see which program it is.
    static std::optional<QString> program_of_process(qint64 pid);

signals:
    // Another start asked this one to bring its window to the front.
    void show_requested();

private:
    // Whether the lock file found taken was left by a start that no longer runs.
    bool holder_is_gone() const;
    void listen();
    void serve(class QLocalSocket* socket);

    QString folder_;
    QString server_name_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer server_;
    std::optional<SingleInstanceFailure> problem_;
};

}  // namespace lapwire::core

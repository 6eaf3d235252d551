#include "launch/steam_join.h"

#include "launch/quiet_child_output.h"
#include "launch/steam_launch.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QUrl>


namespace {

// While a link that holds a join password is handed to the desktop, Qt's own warnings (such as
// "cannot open <link>") would write the password to the terminal; this drops those lines and
// passes every other one on.
class PasswordLogGuard final {
public:
    explicit PasswordLogGuard(QStringList secrets)
    {
        secrets.removeAll(QString());
        if (secrets.isEmpty()) {
            return;
        }
        secrets_() = std::move(secrets);
        previous_() = qInstallMessageHandler(&PasswordLogGuard::handle);
        active_ = true;
    }
    ~PasswordLogGuard()
    {
        if (active_) {
            qInstallMessageHandler(previous_());
            secrets_().clear();
        }
    }
    PasswordLogGuard(const PasswordLogGuard&) = delete;
    PasswordLogGuard& operator=(const PasswordLogGuard&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        for (const QString& secret : std::as_const(secrets_())) {
            if (message.contains(secret)) {
                return;
            }
        }
        if (previous_()) {
            previous_()(type, context, message);
        }
    }
    static QStringList& secrets_()
    {
        static QStringList secrets;
        return secrets;
    }
    static QtMessageHandler& previous_()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }

    bool active_ = false;
};

}  // namespace

JoinFailure JoinFailure::steam_not_found()
{
    return JoinFailure{true, QStringLiteral("Steam installation not found!")};
}

JoinFailure JoinFailure::because(const QString& reason)
{
    return JoinFailure{false, reason};
}

namespace {

std::optional<JoinFailure> start_steam_in_vr(const QString& vr_type, const QString& ip, int port,
                                             const QString& password)
{
    const std::optional<QString> steam = find_steam_executable();
    if (!steam) {
        return JoinFailure::steam_not_found();
    }
    // Started without a shell: every argument reaches Steam as one item, as typed.
    QProcess process;
    process.setProgram(*steam);
    process.setArguments(vr_launch_arguments(vr_type, ip, port, password));
    // Steam echoes its arguments to the terminal it inherits; the password is among them.
    if (!password.isEmpty()) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    if (!process.startDetached()) {
        return JoinFailure::because(QStringLiteral("Could not start %1: %2").arg(*steam, process.errorString()));
    }
    return std::nullopt;
}

std::optional<JoinFailure> open_steam_link(const QString& ip, int port, const QString& password)
{
    const QString link_text = steam_run_link(ip, port, password);
    const QUrl link(link_text, QUrl::StrictMode);
    bool opened = false;
    if (link.isValid()) {
        const PasswordLogGuard guard(password.isEmpty() ? QStringList()
                                                        : QStringList{password, percent_encode(password), link_text,
                                                                      link.toString(), link.toDisplayString()});
        // The desktop opens the link by starting a program (xdg-open, then Steam), which writes
        // the link to the terminal it inherits.
        const QuietChildOutput quiet(!password.isEmpty());
        opened = QDesktopServices::openUrl(link);
    }
    if (!opened) {
        // The link holds the password, so it is not repeated here.
        return JoinFailure::because(QStringLiteral("The Steam link could not be opened. Is Steam installed?"));
    }
    return std::nullopt;
}

}  // namespace

std::optional<JoinFailure> join_server(const JoinRequest& request, bool vr_mode, const QString& vr_type)
{
    // The address and port reach Steam's command line: nothing but a host name or IPv4 address
    // and a plain port may pass, or a crafted entry could add its own "+command".
    if (!is_valid_server_host(request.ip)) {
        return JoinFailure::because(QStringLiteral("Invalid server address \"%1\".").arg(request.ip));
    }
    const std::optional<int> port = parse_server_port(request.port);
    if (!port) {
        return JoinFailure::because(QStringLiteral("Invalid server port \"%1\".").arg(request.port));
    }
    if (vr_mode) {
        return start_steam_in_vr(vr_type, request.ip, *port, request.password);
    }
    return open_steam_link(request.ip, *port, request.password);
}

#include "app/server_browser.h"

#include "launch/quiet_child_output.h"
#include "launch/steam_launch.h"
#include "server_list/server_list_rows.h"

#include <QDesktopServices>
#include <QProcess>
#include <QTreeWidgetItem>
#include <QStringList>
#include <QUrl>

#include <stdexcept>

namespace {

// A failure while joining; its text is shown after the server name and never holds the password.
class JoinError final : public std::runtime_error {
public:
    explicit JoinError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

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

void AMS2ServerBrowser::connect_to_selected_server()
{
    QTreeWidgetItem* row = selected_server_row();
    if (!row) {
        dialogs->warning(root, t(QStringLiteral("no_selection")), t(QStringLiteral("select_server")));
        return;
    }
    // Column 0 is the lock cell; the value cells follow it.
    if (row->columnCount() < 3) {
        return;
    }
    const QString name = row->text(1);
    const QVariant ip = row->data(0, TAG_IP_ROLE);
    const QVariant port = row->data(0, TAG_PORT_ROLE);
    if (ip.isValid() && port.isValid()) {
        // A protected server is joined without a password from here; favorites carry one.
        connect_to_server(ip.toString(), port.toString(), name, QString(), vr_mode);
        return;
    }
    dialogs->error(root, t(QStringLiteral("error")), t(QStringLiteral("server_data_not_found")));
}

void AMS2ServerBrowser::connect_to_server(const QString& ip, const QString& port, const QString& name,
                                          const QString& password, bool vr_mode)
{
    try {
        // The address and port reach Steam's command line: nothing but a host name or IPv4 address
        // and a plain port may pass, or a crafted entry could add its own "+command".
        if (!is_valid_server_host(ip)) {
            throw JoinError(QStringLiteral("Invalid server address \"%1\".").arg(ip));
        }
        const std::optional<int> game_port = parse_server_port(port);
        if (!game_port) {
            throw JoinError(QStringLiteral("Invalid server port \"%1\".").arg(port));
        }

        if (vr_mode) {
            const std::optional<QString> steam = find_steam_executable();
            if (!steam) {
                dialogs->error(root, t(QStringLiteral("error")), QStringLiteral("Steam installation not found!"));
                return;
            }
            // Started without a shell: every argument reaches Steam as one item, as typed.
            QProcess process;
            process.setProgram(*steam);
            process.setArguments(vr_launch_arguments(vr_type, ip, *game_port, password));
            // Steam echoes its arguments to the terminal it inherits; the password is among them.
            if (!password.isEmpty()) {
                process.setStandardOutputFile(QProcess::nullDevice());
                process.setStandardErrorFile(QProcess::nullDevice());
            }
            if (!process.startDetached()) {
                const QString reason = process.errorString();
                throw JoinError(QStringLiteral("Could not start %1: %2").arg(*steam, reason));
            }
            return;
        }

        const QString link_text = steam_run_link(ip, *game_port, password);
        const QUrl link(link_text, QUrl::StrictMode);
        bool opened = false;
        if (link.isValid()) {
            const PasswordLogGuard guard(password.isEmpty()
                                             ? QStringList()
                                             : QStringList{password, percent_encode(password), link_text,
                                                           link.toString(), link.toDisplayString()});
            // The desktop opens the link by starting a program (xdg-open, then Steam), which
            // writes the link to the terminal it inherits.
            const QuietChildOutput quiet(!password.isEmpty());
            opened = QDesktopServices::openUrl(link);
        }
        if (!opened) {
            // The link holds the password, so it is not repeated here.
            throw JoinError(QStringLiteral("The Steam link could not be opened. Is Steam installed?"));
        }
    } catch (const std::exception& e) {
        dialogs->error(root, t(QStringLiteral("error")),
                       t(QStringLiteral("connection_error")) + u' ' + name + QStringLiteral(":\n") +
                           QString::fromUtf8(e.what()));
    }
}

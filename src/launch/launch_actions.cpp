#include "app/server_browser.h"

#include "launch/steam_launch.h"
#include "server_list/server_list_rows.h"

#include <QDesktopServices>
#include <QProcess>
#include <QTreeWidgetItem>
#include <QUrl>

#include <stdexcept>

namespace {

// A failure while joining; its text is shown after the server name and never holds the password.
class JoinError final : public std::runtime_error {
public:
    explicit JoinError(const QString& text) : std::runtime_error(text.toStdString()) {}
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
            if (!process.startDetached()) {
                const QString reason = process.errorString();
                throw JoinError(QStringLiteral("Could not start %1: %2").arg(*steam, reason));
            }
            return;
        }

        const QUrl link(steam_run_link(ip, *game_port, password), QUrl::StrictMode);
        if (!link.isValid() || !QDesktopServices::openUrl(link)) {
            // The link holds the password, so it is not repeated here.
            throw JoinError(QStringLiteral("The Steam link could not be opened. Is Steam installed?"));
        }
    } catch (const std::exception& e) {
        dialogs->error(root, t(QStringLiteral("error")),
                       t(QStringLiteral("connection_error")) + u' ' + name + QStringLiteral(":\n") +
                           QString::fromUtf8(e.what()));
    }
}

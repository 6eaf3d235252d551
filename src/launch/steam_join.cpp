#include "launch/steam_join.h"

#include "core/texts.h"
#include "launch/steam_launch.h"

#include "core/network_text.h"

#include <QProcess>
#include <QStringList>

#ifdef Q_OS_WIN
#include <QDesktopServices>
#include <QUrl>
#else
#include <QStandardPaths>
#endif

namespace lapwire::launch {

namespace {

JoinFailure failure(JoinFailure::Kind kind, core::Wording words)
{
    QString detail = words.in_english();
    return JoinFailure{kind, std::move(words), std::move(detail)};
}

JoinFailure invalid(const QString& key, const QStringList& args = {})
{
    return failure(JoinFailure::Kind::invalid_request, core::Wording{key, args});
}

JoinFailure not_started(const QString& key, const QStringList& args = {})
{
    return failure(JoinFailure::Kind::not_started, core::Wording{key, args});
}

std::optional<JoinFailure> start_steam_in_vr(const QString& vr_type, const QString& ip, int port,
                                             const QString& password)
{
    const std::optional<QString> steam = find_steam_executable();
    if (!steam) {
        // Said in English whatever the language.
        return failure(JoinFailure::Kind::steam_missing, core::Wording{QStringLiteral("steam_not_found"), {}});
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
        return not_started(QStringLiteral("join_not_started"), {*steam, process.errorString()});
    }
    return std::nullopt;
}

std::optional<JoinFailure> open_steam_link(const QString& ip, int port, const QString& password)
{
    const QString link_text = steam_run_link(ip, port, password);
    bool opened = false;
#ifdef Q_OS_WIN
    // On Windows openUrl reports at once whether the shell could start the link's handler, and
    // this program has no console for that handler to print the link to.
    const QUrl link(link_text, QUrl::StrictMode);
    opened = link.isValid() && QDesktopServices::openUrl(link);
#else
    // xdg-open is started here rather than through QDesktopServices: newer Qt versions open links
    // on Wayland after openUrl has returned, so a missing opener could not be reported and the
    // opener would be started with whatever terminal this process has at that moment.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        // No shell: the link reaches xdg-open as one argument, byte for byte as built.
        QProcess process;
        process.setProgram(opener);
        process.setArguments({link_text});
        // xdg-open, and the Steam client it starts, print the link — password included — to the
        // output they inherit.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        opened = process.startDetached();
    }
#endif
    if (!opened) {
        // The link holds the password, so it is not repeated here.
        return not_started(QStringLiteral("join_link_not_opened"));
    }
    return std::nullopt;
}

}  // namespace

std::optional<JoinFailure> join_server(const core::JoinRequest& request, bool vr_mode, const QString& vr_type)
{
    // The address and port reach Steam's command line: nothing but a host name or IPv4 address
    // and a plain port may pass, or a crafted entry could add its own "+command".
    if (!core::is_valid_server_host(request.ip)) {
        // The address may be anything a hand-edited favorites.json holds: quoted on one line.
        return invalid(QStringLiteral("join_bad_address"), {core::quoted_name(request.ip)});
    }
    const std::optional<int> port = core::parse_server_port(request.port);
    if (!port) {
        return invalid(QStringLiteral("join_bad_port"), {core::quoted_name(request.port)});
    }
    // The gate in front (decide_join) refuses such a password already; this holds for any caller.
    switch (core::join_password_problem(request.password, core::join_form(vr_mode))) {
    case core::PasswordProblem::none:
        break;
    case core::PasswordProblem::control_character:
        return invalid(QStringLiteral("join_password_control"));
    case core::PasswordProblem::white_space:
        return invalid(QStringLiteral("join_password_space"));
    case core::PasswordProblem::leading_switch:
        return invalid(QStringLiteral("join_password_switch"));
    }
    if (vr_mode) {
        return start_steam_in_vr(vr_type, request.ip, *port, request.password);
    }
    return open_steam_link(request.ip, *port, request.password);
}

}  // namespace lapwire::launch

#pragma once

#include "core/notification.h"

#include <QObject>
#include <QString>

namespace lapwire::ui {

// Shows desktop notifications and tells which one the user activated. Showing never waits for
// the desktop, and no failed or late answer of the desktop turns notifications off: where it is
// known that no notification service is there, available() is false (until one is) and
// unavailable() is emitted, once for the run, so that the status line can say it once.
class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~DesktopNotifier() override = default;

    // Shows `notification`, its title and body as plain text.
    virtual void show(const core::Notification& notification) = 0;
    // False once it is known that this desktop shows no notifications.
    virtual bool available() const = 0;

signals:
    // The user activated the notification about the server with this address key, or chose its
    // Details action.
    void activated(const QString& address_key);
    // The user chose the Join action of the notification about the server with this address key
    // (offered where the desktop shows actions and the notification has a join label).
    void join_requested(const QString& address_key);
    // The user activated the summary of friends (core::Notification::Kind::friends_summary).
    void friends_summary_activated();
    // Nothing can be shown on this desktop; emitted once.
    void unavailable();
};

// A notification's title as sent: on one line, without control characters or text direction
// marks, and cut short.
QString notification_summary(const QString& title);
// A notification's body as sent: each line as network_text keeps a text, and, where the service
// reads markup in bodies, "&", "<" and ">" written as entities, so that a server called "<b>" shows
// as written and no text adds markup (or a link) of its own.
QString notification_body(const QString& body, bool service_reads_markup);

class TrayIcon;

// This system's notifier: the desktop's notification service on the session bus on Linux, the
// message of the program's one tray icon, `tray`, on Windows. Owned by `parent`; `tray` must
// outlive it.
DesktopNotifier* make_desktop_notifier(TrayIcon& tray, QObject* parent);

}  // namespace lapwire::ui

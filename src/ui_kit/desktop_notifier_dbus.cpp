#include "ui_kit/desktop_notifier_dbus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace lapwire::ui {

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString INTERFACE = QStringLiteral("org.freedesktop.Notifications");

// How long a call may stay unanswered before the service counts as absent.
constexpr int CALL_TIMEOUT_MS = 5000;
// Most notifications remembered for activation; a service that never says one was closed cannot
// make the table grow without end.
constexpr qsizetype MAX_REMEMBERED = 256;

}  // namespace

DbusDesktopNotifier::DbusDesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : DesktopNotifier(parent), bus_(bus)
{
    if (!bus_.isConnected()) {
        // Told from the event loop, once whoever made the notifier has connected to it.
        QMetaObject::invokeMethod(this, &DbusDesktopNotifier::give_up, Qt::QueuedConnection);
        return;
    }
    bus_.connect(SERVICE, PATH, INTERFACE, QStringLiteral("ActionInvoked"), this,
                 SLOT(on_action_invoked(uint, QString)));
    bus_.connect(SERVICE, PATH, INTERFACE, QStringLiteral("NotificationClosed"), this, SLOT(on_closed(uint, uint)));

    // Asked once at the start: whether there is a service at all, and whether it reads markup.
    const QDBusMessage call =
        QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, CALL_TIMEOUT_MS), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        if (reply.isError()) {
            give_up();
            return;
        }
        service_reads_markup_ = reply.value().contains(QStringLiteral("body-markup"));
    });
}

void DbusDesktopNotifier::show(const core::Notification& notification)
{
    if (gave_up_) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("Notify"));
    // Notify(app_name s, replaces_id u, app_icon s, summary s, body s, actions as, hints a{sv},
    // expire_timeout i) -> id u. The "default" action is the click on the notification itself.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("lapwire")}};
    call << QString::fromLatin1(APP_NAME) << uint(0) << QStringLiteral("lapwire")
         << notification_summary(notification.title) << notification_body(notification.body, service_reads_markup_)
         << QStringList{QStringLiteral("default"), notification_summary(notification.open_label)} << hints << int(-1);
    const QString address_key = notification.address_key;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, CALL_TIMEOUT_MS), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, address_key](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError()) {
            give_up();
            return;
        }
        if (shown_.size() >= MAX_REMEMBERED) {
            shown_.erase(shown_.begin());
        }
        shown_.insert(reply.value(), address_key);
    });
}

void DbusDesktopNotifier::on_action_invoked(uint id, const QString& action_key)
{
    // The signal reaches every program on the bus: only this program's ids count.
    const auto it = shown_.constFind(id);
    if (it == shown_.cend() || action_key != QStringLiteral("default")) {
        return;
    }
    const QString address_key = *it;
    shown_.erase(it);
    emit activated(address_key);
}

void DbusDesktopNotifier::on_closed(uint id, uint /*reason*/)
{
    shown_.remove(id);
}

void DbusDesktopNotifier::give_up()
{
    if (gave_up_) {
        return;
    }
    gave_up_ = true;
    shown_.clear();
    emit unavailable();
}

DesktopNotifier* make_desktop_notifier(QObject* parent)
{
    return new DbusDesktopNotifier(QDBusConnection::sessionBus(), parent);
}

}  // namespace lapwire::ui

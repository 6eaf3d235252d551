#include "ui_kit/desktop_notifier_dbus.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

namespace lapwire::ui {

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");
const QString INTERFACE = QStringLiteral("org.freedesktop.Notifications");

// The keys of the actions: the click on the notification itself, and its two buttons.
const QString DEFAULT_ACTION = QStringLiteral("default");
const QString JOIN_ACTION = QStringLiteral("join");
const QString DETAILS_ACTION = QStringLiteral("details");

// Most notifications remembered for activation; a service that never says one was closed cannot
// make the table grow without end.
constexpr qsizetype MAX_REMEMBERED = 256;

// Nobody owns the service's name on the bus (and the bus cannot start one).
bool no_owner(const QDBusError& error)
{
    return error.type() == QDBusError::ServiceUnknown ||
        error.name() == QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner");
}

// The call went out but no answer came in time: the service is slow or hangs, but it is there.
bool unanswered(const QDBusError& error)
{
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout;
}

int milliseconds(std::chrono::milliseconds duration)
{
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(duration.count(), 0, 24 * 3600 * 1000));
}

}  // namespace

DbusDesktopNotifier::DbusDesktopNotifier(const QDBusConnection& bus, QObject* parent, DbusNotifierTiming timing)
    : DesktopNotifier(parent), bus_(bus), timing_(timing)
{
    pause_.setSingleShot(true);
    connect(&pause_, &QTimer::timeout, this, &DbusDesktopNotifier::send_next);
    if (!bus_.isConnected()) {
        // No bus, no service ever. Told from the event loop, once whoever made the notifier has
        // connected to it.
        no_bus_ = true;
        QMetaObject::invokeMethod(this, &DbusDesktopNotifier::service_missing, Qt::QueuedConnection);
        return;
    }
    bus_.connect(SERVICE, PATH, INTERFACE, QStringLiteral("ActionInvoked"), this,
                 SLOT(on_action_invoked(uint, QString)));
    bus_.connect(SERVICE, PATH, INTERFACE, QStringLiteral("NotificationClosed"), this, SLOT(on_closed(uint, uint)));
    // A service that starts (again) later, as after a desktop's restart, takes the waiting
    // notifications at once.
    auto* watcher = new QDBusServiceWatcher(
        SERVICE, bus_, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [this] { forget_shown(); });
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this, [this] {
        forget_shown();
        service_missing_ = false;
        failures_in_row_ = 0;
        pause_.stop();
        ask_capabilities();
        send_next();
    });
    ask_capabilities();
}

void DbusDesktopNotifier::ask_capabilities()
{
    // Whether there is a service at all, whether it reads markup and whether it shows buttons.
    const QDBusMessage call =
        QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, milliseconds(timing_.call_timeout)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QStringList> reply = *finished;
        if (reply.isError()) {
            // A slow answer keeps what was assumed; only a missing service is worth saying.
            if (no_owner(reply.error())) {
                service_missing();
            }
            return;
        }
        service_reads_markup_ = reply.value().contains(QStringLiteral("body-markup"));
        service_shows_actions_ = reply.value().contains(QStringLiteral("actions"));
    });
}

void DbusDesktopNotifier::show(const core::Notification& notification)
{
    if (no_bus_) {
        return;
    }
    if (waiting_.size() >= MAX_WAITING) {
        waiting_.pop_front();
    }
    waiting_.push_back(Waiting{notification, 0});
    send_next();
}

void DbusDesktopNotifier::send_next()
{
    if (sending_ || pause_.isActive() || waiting_.empty()) {
        return;
    }
    sending_ = std::move(waiting_.front());
    waiting_.pop_front();
    const core::Notification& notification = sending_->notification;
    ++sending_->attempts;

    QDBusMessage call = QDBusMessage::createMethodCall(SERVICE, PATH, INTERFACE, QStringLiteral("Notify"));
    // Notify(app_name s, replaces_id u, app_icon s, summary s, body s, actions as, hints a{sv},
    // expire_timeout i) -> id u. The "default" action is the click on the notification itself. A
    // notification of the same replace key still shown is replaced where it stands.
    const uint replaces_id = notification.replace_key.isEmpty() ? 0u : replaces_.value(notification.replace_key, 0u);
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("lapwire")}};
    const QString open_label = notification_summary(notification.open_label);
    QStringList actions{DEFAULT_ACTION, open_label};
    sending_->with_actions = service_shows_actions_ && !notification.join_label.isEmpty();
    if (sending_->with_actions) {
        actions << JOIN_ACTION << notification_summary(notification.join_label) << DETAILS_ACTION << open_label;
    }
    call << QString::fromLatin1(APP_NAME) << replaces_id << QStringLiteral("lapwire")
         << notification_summary(notification.title) << notification_body(notification.body, service_reads_markup_)
         << actions << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, milliseconds(timing_.call_timeout)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DbusDesktopNotifier::on_notify_answered);
}

void DbusDesktopNotifier::on_notify_answered(QDBusPendingCallWatcher* finished)
{
    finished->deleteLater();
    if (!sending_) {
        return;
    }
    Waiting sent = std::move(*sending_);
    sending_.reset();
    const QDBusPendingReply<uint> reply = *finished;
    if (reply.isError()) {
        if (no_owner(reply.error())) {
            service_missing();
        }
        // An unanswered call is not repeated: the service has it, and a notification shown twice
        // is what a hanging service must not cause. A refused one is tried again after the pause.
        if (!unanswered(reply.error()) && sent.attempts < MAX_ATTEMPTS) {
            waiting_.push_front(std::move(sent));
        }
        pause();
        return;
    }
    failures_in_row_ = 0;
    service_missing_ = false;
    const uint id = reply.value();
    while (shown_.size() >= MAX_REMEMBERED && !shown_.contains(id)) {
        forget(shown_.begin().key());
    }
    const core::Notification& notification = sent.notification;
    shown_.insert(id, Shown{notification.address_key, notification.kind, notification.replace_key, sent.with_actions});
    if (!notification.replace_key.isEmpty()) {
        replaces_.insert(notification.replace_key, id);
    }
    send_next();
}

void DbusDesktopNotifier::pause()
{
    ++failures_in_row_;
    auto wait = timing_.first_pause;
    for (int i = 1; i < failures_in_row_ && wait < timing_.longest_pause; ++i) {
        wait *= 2;
    }
    pause_.start(milliseconds(std::min(wait, timing_.longest_pause)));
}

void DbusDesktopNotifier::on_action_invoked(uint id, const QString& action_key)
{
    // The signal reaches every program on the bus: only this program's ids count.
    // The buttons count only on a notification that was sent with them.
    const auto it = shown_.constFind(id);
    if (it == shown_.cend()) {
        return;
    }
    const bool button = it->with_actions && (action_key == JOIN_ACTION || action_key == DETAILS_ACTION);
    if (action_key != DEFAULT_ACTION && !button) {
        return;
    }
    const Shown activated_one = *it;
    forget(id);
    if (activated_one.kind == core::Notification::Kind::friends_summary) {
        emit friends_summary_activated();
    } else if (action_key == JOIN_ACTION) {
        emit join_requested(activated_one.address_key);
    } else {
        emit activated(activated_one.address_key);
    }
}

void DbusDesktopNotifier::on_closed(uint id, uint /*reason*/)
{
    forget(id);
}

void DbusDesktopNotifier::forget(uint id)
{
    const auto it = shown_.constFind(id);
    if (it == shown_.cend()) {
        return;
    }
    // A closed notification is not replaced: the next one of its key is a new one.
    const auto replaced = replaces_.constFind(it->replace_key);
    if (replaced != replaces_.cend() && *replaced == id) {
        replaces_.erase(replaced);
    }
    shown_.erase(it);
}

void DbusDesktopNotifier::forget_shown()
{
    shown_.clear();
    replaces_.clear();
}

void DbusDesktopNotifier::service_missing()
{
    service_missing_ = true;
    forget_shown();
    if (!said_missing_) {
        said_missing_ = true;
        emit unavailable();
    }
}

DesktopNotifier* make_desktop_notifier(TrayIcon& /*tray*/, QObject* parent)
{
    // The desktop's own service shows the notifications; the tray icon is not needed for them.
    return new DbusDesktopNotifier(QDBusConnection::sessionBus(), parent);
}

}  // namespace lapwire::ui

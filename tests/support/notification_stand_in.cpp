/*
 * Plays the desktop notification service on the session bus through a private connection. The
 * constructor exports this object's slots and signals and claims the service name; QtDBus then
 * turns incoming calls into slot calls, which record what came and answer at once, late or with an
 * error. Tests read the records and emit the user's actions through invoke() and close().
 */
#include "support/notification_stand_in.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString PATH = QStringLiteral("/org/freedesktop/Notifications");

// Each stand-in has a connection of its own, so that the program's calls go through the bus as
// they would to the desktop's service.
QString connection_name()
{
    // QtDBus returns the existing connection for a name already in use, so each name must differ.
    static std::atomic<int> count{0};
    return QStringLiteral("lapwire-notification-stand-in-%1").arg(++count);
}

}  // namespace

NotificationStandIn::NotificationStandIn(QStringList capabilities)
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connection_name())),
      capabilities_(std::move(capabilities))
{
    if (!bus_.isConnected()) {
        return;
    }
    // The object is registered first, so whoever sees the service name finds it in place. A failed
    // registration leaves the name unclaimed.
    serving_ = bus_.registerObject(PATH, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
        bus_.registerService(SERVICE);
}

NotificationStandIn::~NotificationStandIn()
{
    if (bus_.isConnected()) {
        bus_.unregisterService(SERVICE);
        bus_.unregisterObject(PATH);
    }
    QDBusConnection::disconnectFromBus(bus_.name());
}

void NotificationStandIn::invoke(uint id, const QString& action_key)
{
    emit ActionInvoked(id, action_key);
}

void NotificationStandIn::close(uint id, uint reason)
{
    emit NotificationClosed(id, reason);
}

uint NotificationStandIn::Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                                 const QString& summary, const QString& body, const QStringList& actions,
                                 const QVariantMap& hints, int expire_timeout)
{
    // message() is valid only while a D-Bus call is being handled. The final 0 is the id, and
    // stays so for a refused call.
    Call call{message().signature(), app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout, 0};
    if (refusals_ > 0) {
        --refusals_;
        calls_.push_back(call);
        sendErrorReply(QDBusError::Failed, QStringLiteral("refused by the test"));
        return 0;
    }
    // New notifications get 1, 2 and so on; one that replaces 1 is answered 1 again and uses up no
    // new id.
    call.id = replaces_id != 0 ? replaces_id : next_id_++;
    calls_.push_back(call);
    if (answer_delay_ms_ > 0) {
        // Keeps QtDBus from sending the return value below as the answer. The reply is built now,
        // while message() still refers to this call, and sent by the timer.
        setDelayedReply(true);
        most_unanswered_ = std::max(most_unanswered_, ++unanswered_);
        QTimer::singleShot(answer_delay_ms_, this, [this, reply = message().createReply(call.id)] {
            --unanswered_;
            bus_.send(reply);
        });
        return 0;
    }
    most_unanswered_ = std::max(most_unanswered_, 1);
    return call.id;
}

QStringList NotificationStandIn::summaries() const
{
    QStringList summaries;
    for (const Call& call : calls_) {
        summaries.append(call.summary);
    }
    return summaries;
}

void NotificationStandIn::CloseNotification(uint id)
{
    closed_.push_back(id);
    // Reason 3 means closed by a CloseNotification call, unlike 2, dismissed by the user.
    emit NotificationClosed(id, 3);
}

QStringList NotificationStandIn::GetCapabilities()
{
    ++capabilities_asked_;
    return capabilities_;
}

QString NotificationStandIn::GetServerInformation(QString& vendor, QString& version, QString& protocol_version)
{
    // QtDBus sends the reference parameters as further results after the returned name.
    vendor = QStringLiteral("Lapwire tests");
    version = QStringLiteral("1");
    protocol_version = QStringLiteral("1.2");
    return QStringLiteral("notification stand-in");
}

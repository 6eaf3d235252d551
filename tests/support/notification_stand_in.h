#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

// A stand-in for the desktop's notification service: owns org.freedesktop.Notifications at
// /org/freedesktop/Notifications on a connection of its own to the session bus (a private one, as
// the test's wrapper starts it), answers Notify, CloseNotification, GetCapabilities and
// GetServerInformation as the desktop's service does, and records every Notify with the signature
// it came in. It emits ActionInvoked and NotificationClosed when told to. It can be made slow (each
// Notify answered a while after it came, the event loop running meanwhile) or made to refuse calls.
class NotificationStandIn final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call final {
        QString signature;
        QString app_name;
        uint replaces_id = 0;
        QString app_icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expire_timeout = 0;
        uint id = 0;  // the id answered; 0 for a call refused
    };

    // Serves with the given capabilities ("body-markup", "actions", ...).
    explicit NotificationStandIn(QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body"),
                                                             QStringLiteral("body-markup")});
    ~NotificationStandIn() override;

    // Whether the service name is ours (false where the bus is missing or the name is taken).
    bool serving() const { return serving_; }
    const std::vector<Call>& calls() const { return calls_; }
    const std::vector<uint>& closed() const { return closed_; }
    int capabilities_asked() const { return capabilities_asked_; }
    // The summaries of the calls, in the order they came.
    QStringList summaries() const;

    // Each Notify from now on is answered this many milliseconds after it came.
    void set_answer_delay(int milliseconds) { answer_delay_ms_ = milliseconds; }
    // The next `count` Notify calls are answered with an error.
    void refuse_next(int count) { refusals_ = count; }
    // The most Notify calls that waited for their answer at one time.
    int most_unanswered() const { return most_unanswered_; }

    // The user clicked notification `id` (action "default") or one of its buttons.
    void invoke(uint id, const QString& action_key = QStringLiteral("default"));
    // The notification went away (reason 2: dismissed by the user).
    void close(uint id, uint reason = 2);

public slots:
    uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expire_timeout);
    void CloseNotification(uint id);
    QStringList GetCapabilities();
    QString GetServerInformation(QString& vendor, QString& version, QString& protocol_version);

signals:
    void ActionInvoked(uint id, const QString& action_key);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection bus_;
    QStringList capabilities_;
    bool serving_ = false;
    uint next_id_ = 1;
    int capabilities_asked_ = 0;
    int answer_delay_ms_ = 0;
    int refusals_ = 0;
    int unanswered_ = 0;
    int most_unanswered_ = 0;
    std::vector<Call> calls_;
    std::vector<uint> closed_;
};

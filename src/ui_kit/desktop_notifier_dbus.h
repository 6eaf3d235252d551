#pragma once

#include "ui_kit/desktop_notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <optional>

class QDBusPendingCallWatcher;

namespace lapwire::ui {

// How long the notifier waits for the notification service, and how it backs off after a call
// that failed or went unanswered. The program uses the defaults; tests shorten them.
struct DbusNotifierTiming final {
    std::chrono::milliseconds call_timeout{5000};
    // The pause after one failure; it doubles with each failure in a row, up to longest_pause.
    std::chrono::milliseconds first_pause{1000};
    std::chrono::milliseconds longest_pause{60000};
};

// The desktop's notification service (org.freedesktop.Notifications) on a D-Bus connection,
// called asynchronously on the event loop: a desktop whose service hangs delays nothing. The
// notifications go out one call at a time, in order, so that a slow service makes them wait their
// turn instead of timing them out in a burst. A call that fails is tried again after a pause; one
// that went unanswered is not sent twice (the service has it and may still show it), but the next
// one waits the pause. A service that is not on the bus makes available() false until one is
// there again, and is said once. Where the service shows actions, a notification with a join label
// offers Join and Details beside the click on it.
class DbusDesktopNotifier final : public DesktopNotifier {
    Q_OBJECT

public:
    // The name the service shows the notifications under.
    static constexpr const char* APP_NAME = "Lapwire";
    // How often one notification is sent before it is dropped.
    static constexpr int MAX_ATTEMPTS = 4;
    // Most notifications waiting for their turn; beyond it the oldest is dropped, so that what just
    // happened (the seat wait's end) is shown rather than what a silent service held up.
    static constexpr std::size_t MAX_WAITING = 16;

    explicit DbusDesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr, DbusNotifierTiming timing = {});

    void show(const core::Notification& notification) override;
    bool available() const override { return !service_missing_; }

private slots:
    void on_action_invoked(uint id, const QString& action_key);
    void on_closed(uint id, uint reason);

private:
    struct Waiting final {
        core::Notification notification;
        int attempts = 0;
        // Set as it is sent: with the Join and Details buttons.
        bool with_actions = false;
    };
    // What a notification still shown stands for, by the service's id.
    struct Shown final {
        QString address_key;
        core::Notification::Kind kind = core::Notification::Kind::friend_driving;
        QString replace_key;
        // Whether it was sent with the Join and Details actions.
        bool with_actions = false;
    };

    void ask_capabilities();
    void send_next();
    void on_notify_answered(QDBusPendingCallWatcher* finished);
    void pause();
    // The service is not on the bus: said once for the run.
    void service_missing();
    // A new service (or none): the ids of the old one mean nothing any more.
    void forget_shown();
    void forget(uint id);

    QDBusConnection bus_;
    DbusNotifierTiming timing_;
    bool no_bus_ = false;
    bool service_missing_ = false;
    bool said_missing_ = false;
    // Until the service says otherwise, bodies are escaped as if it read markup: an entity shown
    // as written is better than markup a server name slipped in.
    bool service_reads_markup_ = true;
    // Buttons only once the service says it shows them: one that does not may show the action
    // keys as text, or nothing, and a notification reads better without either.
    bool service_shows_actions_ = false;
    std::deque<Waiting> waiting_;
    // The notification whose call is on its way.
    std::optional<Waiting> sending_;
    // Runs while the notifier pauses after a failure; nothing is sent meanwhile.
    QTimer pause_;
    int failures_in_row_ = 0;
    QHash<uint, Shown> shown_;
    // replace_key -> the id of the notification shown for it, which the next one replaces.
    QHash<QString, uint> replaces_;
};

}  // namespace lapwire::ui

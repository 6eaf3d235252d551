#pragma once

#include "ui_kit/desktop_notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QString>

namespace lapwire::ui {

// The desktop's notification service (org.freedesktop.Notifications) on a D-Bus connection,
// called asynchronously on the event loop: a desktop whose service hangs delays nothing.
class DbusDesktopNotifier final : public DesktopNotifier {
    Q_OBJECT

public:
    // The name the service shows the notifications under.
    static constexpr const char* APP_NAME = "Lapwire";

    explicit DbusDesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);

    void show(const core::Notification& notification) override;
    bool available() const override { return !gave_up_; }

private slots:
    void on_action_invoked(uint id, const QString& action_key);
    void on_closed(uint id, uint reason);

private:
    void give_up();

    QDBusConnection bus_;
    bool gave_up_ = false;
    // Until the service says otherwise, bodies are escaped as if it read markup: an entity shown
    // as written is better than markup a server name slipped in.
    bool service_reads_markup_ = true;
    // The notifications still shown: the service's id -> the server's address key.
    QHash<uint, QString> shown_;
};

}  // namespace lapwire::ui

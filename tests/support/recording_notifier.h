#pragma once

// A desktop notifier for widget tests: records what it is asked to show, and lets the test
// activate a notification (or the summary of friends), choose its Join, or take the notification
// service away, after which nothing more reaches the desktop.
#include "core/notification.h"
#include "ui_kit/desktop_notifier.h"

#include <vector>

class RecordingNotifier final : public lapwire::ui::DesktopNotifier {
public:
    using lapwire::ui::DesktopNotifier::DesktopNotifier;
    void show(const lapwire::core::Notification& notification) override
    {
        if (available_) {
            shown.push_back(notification);
        }
    }
    bool available() const override { return available_; }
    void activate(const QString& address_key) { emit activated(address_key); }
    void activate_summary() { emit friends_summary_activated(); }
    // The user chose the notification's Join.
    void choose_join(const QString& address_key) { emit join_requested(address_key); }
    void go_away()
    {
        available_ = false;
        emit unavailable();
    }

    std::vector<lapwire::core::Notification> shown;

private:
    bool available_ = true;
};

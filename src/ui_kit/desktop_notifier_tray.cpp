// The notifier on Windows: the tray icon's message. Its Qt is built without D-Bus.
#include "ui_kit/desktop_notifier.h"
#include "ui_kit/tray_icon.h"
#include "ui_kit/tray_message_target.h"

namespace lapwire::ui {

namespace {

class TrayDesktopNotifier final : public DesktopNotifier {
public:
    TrayDesktopNotifier(TrayIcon& tray, QObject* parent) : DesktopNotifier(parent), tray_(tray)
    {
        // The click names no message: it is taken to be on the one on screen (see TrayMessageTarget).
        connect(&tray_, &TrayIcon::message_clicked, this, [this] {
            const std::optional<QString> address_key = target_.clicked(TrayMessageTarget::Clock::now());
            if (!address_key) {
                return;  // the message on screen is gone: the click is not on one of ours
            }
            if (last_kind_ == core::Notification::Kind::friends_summary) {
                emit friends_summary_activated();
            } else if (!address_key->isEmpty()) {
                emit activated(*address_key);
            }
        });
        if (!TrayIcon::desktop_shows_messages()) {
            QMetaObject::invokeMethod(
                this, [this] { give_up(); }, Qt::QueuedConnection);
        }
    }

    void show(const core::Notification& notification) override
    {
        if (gave_up_) {
            return;
        }
        // The message comes from the tray icon, which is shown from the first message on.
        tray_.show();
        target_.shown(notification.address_key, TrayMessageTarget::Clock::now());
        last_kind_ = notification.kind;
        tray_.show_message(notification_summary(notification.title), notification_body(notification.body, false),
                           static_cast<int>(TrayMessageTarget::SHOWN_FOR.count()));
    }

    bool available() const override { return !gave_up_; }

private:
    void give_up()
    {
        if (!gave_up_) {
            gave_up_ = true;
            emit unavailable();
        }
    }

    TrayIcon& tray_;
    TrayMessageTarget target_;
    // The kind of the message target_ follows: a summary opens the list, not a server.
    core::Notification::Kind last_kind_ = core::Notification::Kind::friend_driving;
    bool gave_up_ = false;
};

}  // namespace

DesktopNotifier* make_desktop_notifier(TrayIcon& tray, QObject* parent)
{
    return new TrayDesktopNotifier(tray, parent);
}

}  // namespace lapwire::ui

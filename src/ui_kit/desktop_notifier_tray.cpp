// The notifier on Windows: the tray icon's message. Its Qt is built without D-Bus.
#include "ui_kit/desktop_notifier.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace lapwire::ui {

namespace {

class TrayDesktopNotifier final : public DesktopNotifier {
public:
    explicit TrayDesktopNotifier(QObject* parent)
        : DesktopNotifier(parent), tray_(new QSystemTrayIcon(QGuiApplication::windowIcon(), this))
    {
        tray_->setToolTip(QStringLiteral("Lapwire"));
        // Windows shows one message at a time, so a click is on the last one shown.
        connect(tray_, &QSystemTrayIcon::messageClicked, this, [this] {
            if (last_kind_ == core::Notification::Kind::friends_summary) {
                emit friends_summary_activated();
            } else if (!last_address_key_.isEmpty()) {
                emit activated(last_address_key_);
            }
        });
        if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages()) {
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
        if (!tray_->isVisible()) {
            tray_->show();
        }
        last_address_key_ = notification.address_key;
        last_kind_ = notification.kind;
        tray_->showMessage(notification_summary(notification.title), notification_body(notification.body, false),
                           QSystemTrayIcon::Information);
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

    QSystemTrayIcon* tray_;
    QString last_address_key_;
    core::Notification::Kind last_kind_ = core::Notification::Kind::friend_driving;
    bool gave_up_ = false;
};

}  // namespace

DesktopNotifier* make_desktop_notifier(QObject* parent)
{
    return new TrayDesktopNotifier(parent);
}

}  // namespace lapwire::ui

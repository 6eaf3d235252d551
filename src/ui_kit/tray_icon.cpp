#include "ui_kit/tray_icon.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>

namespace lapwire::ui {

TrayIcon::TrayIcon(QObject* parent) : QObject(parent), icon_(new QSystemTrayIcon(this))
{
    icon_->setToolTip(QStringLiteral("Lapwire"));
    connect(icon_, &QSystemTrayIcon::messageClicked, this, &TrayIcon::message_clicked);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            emit icon_activated();
        }
    });
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::desktop_has_tray()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::desktop_shows_messages()
{
    return QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages();
}

bool TrayIcon::shown() const
{
    return icon_->isVisible();
}

void TrayIcon::show()
{
    if (icon_->isVisible()) {
        return;
    }
    // Taken when shown rather than when made: the window icon is set once the images are loaded.
    icon_->setIcon(QGuiApplication::windowIcon());
    icon_->show();
}

void TrayIcon::set_tool_tip(const QString& text)
{
    icon_->setToolTip(text);
}

void TrayIcon::show_message(const QString& title, const QString& body, int milliseconds)
{
    icon_->showMessage(title, body, QSystemTrayIcon::Information, milliseconds);
}

}  // namespace lapwire::ui

#pragma once

#include <QObject>
#include <QString>

class QSystemTrayIcon;

namespace lapwire::ui {

// The program's one icon in the desktop's tray: the notification area on Windows, a
// StatusNotifierItem on Linux desktops that show one. Everything that wants the tray goes through
// this object (on Windows the notifier shows its messages here), so there is never a second icon.
// It stays hidden until something shows it.
class TrayIcon final : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether this desktop has a tray at all, and whether it shows messages from its icons.
    static bool desktop_has_tray();
    static bool desktop_shows_messages();

    bool shown() const;
    // Shows the icon (once), with the program's window icon.
    void show();
    void set_tool_tip(const QString& text);
    // A message from the icon, as plain text, for `milliseconds` (the desktop may cut it short).
    void show_message(const QString& title, const QString& body, int milliseconds);

signals:
    // The user clicked the message on screen; the desktop does not say which message that was.
    void message_clicked();
    // The user clicked or double-clicked the icon itself.
    void icon_activated();

private:
    QSystemTrayIcon* icon_;
};

}  // namespace lapwire::ui

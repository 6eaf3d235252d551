#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace lapwire::ui {

// One entry of the icon's menu: its text as shown (an "&" shows as itself).
struct TrayMenuItem final {
    QString text;
    bool separator_before = false;  // a line between it and the entry before

    bool operator==(const TrayMenuItem&) const = default;
};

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
    // Plain text, lines apart by "\n"; never read as markup.
    void set_tool_tip(const QString& text);
    QString tool_tip() const;
    // The icon's menu from now on; the same entries again change nothing, so an open menu stays.
    void set_menu(const std::vector<TrayMenuItem>& items);
    // A message from the icon, as plain text, for `milliseconds` (the desktop may cut it short).
    void show_message(const QString& title, const QString& body, int milliseconds);

signals:
    // The user clicked the message on screen; the desktop does not say which message that was.
    void message_clicked();
    // The user clicked or double-clicked the icon itself.
    void icon_activated();
    // The user chose the menu's entry at `index` of the last set_menu.
    void menu_item_chosen(int index);

private:
    QSystemTrayIcon* icon_;
    std::unique_ptr<QMenu> menu_;
    std::vector<TrayMenuItem> items_;
    QString tool_tip_;
};

}  // namespace lapwire::ui

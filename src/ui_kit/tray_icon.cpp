#include "ui_kit/tray_icon.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace lapwire::ui {

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent), icon_(new QSystemTrayIcon(this)), tool_tip_(QStringLiteral("Lapwire"))
{
    icon_->setToolTip(tool_tip_);
    connect(icon_, &QSystemTrayIcon::messageClicked, this, &TrayIcon::message_clicked);
    connect(icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
            emit icon_activated();
        }
    });
}

TrayIcon::~TrayIcon()
{
    // The icon lets go of the menu before it goes.
    icon_->setContextMenu(nullptr);
}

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
    if (text == tool_tip_) {
        return;
    }
    tool_tip_ = text;
#ifdef Q_OS_WIN
    icon_->setToolTip(text);
#else
    // The desktops' trays read an item's tool tip as markup; a server's name stays text.
    icon_->setToolTip(text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br/>")));
#endif
}

QString TrayIcon::tool_tip() const
{
    return tool_tip_;
}

void TrayIcon::set_menu(const std::vector<TrayMenuItem>& items)
{
    if (menu_ && items == items_) {
        return;
    }
    items_ = items;
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        icon_->setContextMenu(menu_.get());
    }
    menu_->clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].separator_before && i > 0) {
            menu_->addSeparator();
        }
        QString text = items[i].text;
        // "&" marks a shortcut letter in a menu's text.
        QAction* action = menu_->addAction(text.replace(u'&', QStringLiteral("&&")));
        connect(action, &QAction::triggered, this,
                [this, index = static_cast<int>(i)] { emit menu_item_chosen(index); });
    }
}

void TrayIcon::show_message(const QString& title, const QString& body, int milliseconds)
{
    icon_->showMessage(title, body, QSystemTrayIcon::Information, milliseconds);
}

}  // namespace lapwire::ui

#pragma once

#include "core/texts.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QPoint;
class QPushButton;
class QTreeView;
class QWidget;

namespace lapwire::ui {
class Dialogs;
}

namespace lapwire::app {

// ADD FRIEND or REMOVE FRIEND for the driver selected in a list of drivers: the button says which
// the selected driver is, acts on the selected row (a selection made without moving the current
// index counts, as a screen reader's does) and is disabled while none is, and the list's context menu
// offers the same on the row under the pointer. Friends are compared by core::driver_name_key.
class FriendAction final : public QObject {
    Q_OBJECT

public:
    // The driver on a row of the list, or nothing for a row without one.
    using DriverAt = std::function<std::optional<QString>(int row)>;

    FriendAction(QTreeView* view, QPushButton* button, DriverAt driver_at, core::Translate t, ui::Dialogs& dialogs,
                 QWidget* window);

    // The friends as their names fold.
    void set_friend_keys(const QSet<QString>& keys);
    // Says again which the selected driver is: after the list's rows changed.
    void update();

signals:
    void add_requested(const QString& driver);
    void remove_requested(const QString& driver);

private:
    std::optional<QString> selected_driver() const;
    bool selected_is_friend() const;
    QString action_text() const;
    void act();
    void show_menu(const QPoint& at);

    QTreeView* view_;
    QPushButton* button_;
    DriverAt driver_at_;
    core::Translate t_;
    ui::Dialogs& dialogs_;
    QWidget* window_;
    QSet<QString> friend_keys_;
};

}  // namespace lapwire::app

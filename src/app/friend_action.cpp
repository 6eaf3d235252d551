/*
 * Ties a button and a context menu to the selection of a driver list, so that both offer to add or
 * remove the same driver. What is shown is worked out afresh from the selected row and the
 * friends' keys: a change of selection, a model reset or new keys lead to update(). Button and
 * menu both end in act(), which emits a request and leaves the friends themselves alone; the new
 * state comes back through set_friend_keys().
 */
#include "app/friend_action.h"

#include "core/driver_name.h"
#include "ui_kit/button_row.h"
#include "ui_kit/dialogs.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

namespace lapwire::app {

// The view needs its model before this runs: the connections go to the model and selection model
// it has now, and would not follow to others set later.
FriendAction::FriendAction(QTreeView* view, QPushButton* button, DriverAt driver_at, core::Translate t,
                           ui::Dialogs& dialogs, QWidget* window)
    : QObject(window), view_(view), button_(button), driver_at_(std::move(driver_at)), t_(std::move(t)),
      dialogs_(dialogs), window_(window)
{
    connect(button_, &QPushButton::clicked, this, &FriendAction::act);
    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &FriendAction::update);
    // A reset drops the selection without saying so.
    connect(view_->model(), &QAbstractItemModel::modelReset, this, &FriendAction::update);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view_, &QWidget::customContextMenuRequested, this, &FriendAction::show_menu);
    update();
}

void FriendAction::set_friend_keys(const QSet<QString>& keys)
{
    friend_keys_ = keys;
    update();
}

void FriendAction::update()
{
    const QString text = core::upper(action_text());
    button_->setText(text);
    button_->setAccessibleName(text);
    // Whether it adds or removes depends on the driver: with none selected it does neither.
    button_->setEnabled(selected_driver().has_value());
}

std::optional<QString> FriendAction::selected_driver() const
{
    const int row = ui::topmost_selected_row(view_);
    return row >= 0 ? driver_at_(row) : std::nullopt;
}

bool FriendAction::selected_is_friend() const
{
    const std::optional<QString> driver = selected_driver();
    return driver && friend_keys_.contains(core::driver_name_key(*driver));
}

QString FriendAction::action_text() const
{
    return t_(selected_is_friend() ? QStringLiteral("remove_friend") : QStringLiteral("add_friend"));
}

void FriendAction::act()
{
    // Read before the selection is checked; with no driver selected it is false and goes unused.
    const bool is_friend = selected_is_friend();
    const std::optional<QString> driver =
        ui::selection_or_warning(selected_driver(), dialogs_, window_, t_, QStringLiteral("select_driver"));
    if (!driver) {
        return;
    }
    if (is_friend) {
        emit remove_requested(*driver);
    } else {
        emit add_requested(*driver);
    }
}

void FriendAction::show_menu(const QPoint& at)
{
    const QModelIndex index = view_->indexAt(at);
    if (!index.isValid() || !driver_at_(index.row())) {
        return;
    }
    // Selects the row under the pointer first, because action_text() and act() go by the selection
    // and not by the pointer.
    view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QMenu menu(view_);
    QAction* action = menu.addAction(action_text());
    connect(action, &QAction::triggered, this, &FriendAction::act);
    menu.exec(view_->viewport()->mapToGlobal(at));
}

}  // namespace lapwire::app

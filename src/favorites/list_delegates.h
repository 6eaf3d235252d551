#pragma once

#include <QPixmap>
#include <QStyledItemDelegate>

#include <array>
#include <optional>

namespace lapwire::ui {
struct Theme;
}

namespace lapwire::favorites {

// Draws a status cell as a dot in the middle of the cell, in the colour of the row's LiveStatus,
// which the model gives as an int under `status_role`.
class StatusDotDelegate final : public QStyledItemDelegate {
public:
    StatusDotDelegate(const ui::Theme& theme, int status_role, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int status_role_;
    // By LiveStatus: unknown, online, offline.
    std::array<std::optional<QPixmap>, 3> dots_;
};

// Paints a name cell as usual and shows a name cut off by the column in full as a tool tip.
class NameDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

}  // namespace lapwire::favorites

/*
 * Paints status cells as dots rendered in advance, and gives name cells a tool tip only when their
 * text does not fit. The dots take their colours when the delegate is constructed, so other theme
 * colours need a new delegate; paint() merely picks one by the model's number. Both delegates work
 * on a copy of the option filled by initStyleOption, because the view's own option does not yet
 * carry the cell's text.
 */
#include "favorites/list_delegates.h"

#include "ui_kit/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace lapwire::favorites {

namespace {

// A 12x12 transparent image holding a filled circle that touches all four edges.
std::optional<QPixmap> make_status_dot(const QColor& color)
{
    QPixmap dot(12, 12);
    if (dot.isNull()) {
        return std::nullopt;
    }
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    if (!painter.isActive()) {
        return std::nullopt;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(0, 0, 12, 12));
    // Ended before the return, since the pixmap must not be copied while a painter is still active
    // on it.
    painter.end();
    return dot;
}

}  // namespace

StatusDotDelegate::StatusDotDelegate(const ui::Theme& theme, int status_role, QObject* parent)
    : QStyledItemDelegate(parent), status_role_(status_role)
{
    dots_ = {make_status_dot(QColor(theme.colors.dot_unknown)), make_status_dot(QColor(theme.colors.dot_online)),
             make_status_dot(QColor(theme.colors.dot_offline))};
    // All three or none: a list where only some statuses show would mislead.
    if (std::any_of(dots_.begin(), dots_.end(), [](const auto& dot) { return !dot; })) {
        dots_ = {};
    }
}

void StatusDotDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    // With icon and text removed, the style draws only what lies behind the dot, such as the
    // selection.
    plain.icon = QIcon();
    plain.features &= ~QStyleOptionViewItem::HasDecoration;
    plain.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style) {
        style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
    }
    // A cell without data reads as 0, the unknown dot. A negative number turns into a huge
    // unsigned one and fails the bound below, so nothing is drawn.
    const auto status = static_cast<std::size_t>(index.data(status_role_).toInt());
    if (status < dots_.size() && dots_[status]) {
        // The dot shrinks with the view's icon size but never grows: 8x8 gives 8x8, 16x16 stays
        // 12x12.
        const QSize size = option.decorationSize.boundedTo(QSize(12, 12));
        QRect target(QPoint(0, 0), size);
        target.moveCenter(option.rect.center());
        painter->drawPixmap(target, *dots_[status]);
    }
}

bool NameDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    if (!event || event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    // The room the style gives the text, less the margins it draws it with.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // With a style metric of 2 the margin is 3, so a text area 100 pixels wide leaves room for 94.
    const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget).width() - 2 * margin;
    if (!cell.text.isEmpty() && QFontMetrics(cell.font).horizontalAdvance(cell.text) > room) {
        QToolTip::showText(event->globalPos(), ui::plain_tool_tip(cell.text), view->viewport(),
                           view->visualRect(index));
    } else {
        // Takes away a tip still showing from another cell.
        QToolTip::hideText();
    }
    // Handled in both cases, so the base class never shows the model's own tool tip here.
    return true;
}

}  // namespace lapwire::favorites

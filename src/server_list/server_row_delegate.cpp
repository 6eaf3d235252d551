#include "server_list/server_row_delegate.h"

#include "server_list/server_table_model.h"
#include "ui_kit/theme.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace lapwire::list {

namespace {
// More distinct texts than this (several loads of long names) start the cache afresh.
constexpr qsizetype MAX_CACHED_TEXTS = 4000;
}  // namespace

ServerRowDelegate::ServerRowDelegate(const QColor& text_color, QObject* parent)
    : QStyledItemDelegate(parent), text_color_(text_color), mark_color_(text_color)
{
}

bool ServerRowDelegate::has_mark(const QModelIndex& index)
{
    return index.column() == ServerTableModel::NameColumn &&
        !index.data(ServerTableModel::FriendsRole).value<QStringList>().isEmpty();
}

int ServerRowDelegate::mark_size(const QStyleOptionViewItem& option)
{
    // As large as the lock beside it (the view's icon size), so that it is seen at a glance; never
    // taller than the row.
    const int side = std::max(option.decorationSize.height(), option.fontMetrics.height() / 2);
    return std::max(6, std::min(side, option.rect.height() - 2));
}

void ServerRowDelegate::set_lock_image(const std::optional<QPixmap>& image)
{
    lock_icon_ = image ? QIcon(*image) : QIcon();
}

const QStaticText& ServerRowDelegate::laid_out(const QString& text, const QFont& font, int width) const
{
    const Key key{text, width};
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        if (cache_.size() >= MAX_CACHED_TEXTS) {
            cache_.clear();
        }
        QStaticText shown(QFontMetrics(font).elidedText(text, Qt::ElideRight, width));
        // Names and tracks come from the network: never markup.
        shown.setTextFormat(Qt::PlainText);
        shown.setPerformanceHint(QStaticText::AggressiveCaching);
        shown.prepare(QTransform(), font);
        it = cache_.insert(key, shown);
    }
    return *it;
}

void ServerRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The lists this delegate paints give no background, font or colour of their own, so a cell
    // that is neither selected nor focused shows the list's background, which the view has painted
    // already: only its text and lock are drawn. Asking the style to draw such a cell, and
    // gathering every role of the cell for it, was about a tenth of a filter pass (bench_filters).
    const bool plain = !(option.state & (QStyle::State_Selected | QStyle::State_HasFocus)) &&
        !(option.features & QStyleOptionViewItem::Alternate);
    QString text;
    Qt::Alignment alignment = option.displayAlignment;
    QFont font = option.font;
    if (plain) {
        text = index.data(Qt::DisplayRole).toString();
        if (const QVariant align = index.data(Qt::TextAlignmentRole); align.isValid()) {
            // As initStyleOption() reads it: the flags type, or a plain number.
            alignment = align.userType() == QMetaType::fromType<Qt::Alignment>().id() ? align.value<Qt::Alignment>()
                                                                                      : Qt::Alignment(align.toInt());
        }
    } else {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        text = cell.text;
        alignment = cell.displayAlignment;
        font = cell.font;
        cell.text.clear();
        cell.icon = QIcon();
        cell.features &= ~QStyleOptionViewItem::HasDecoration;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }
    const bool lock = index.column() == ServerTableModel::LockColumn && !lock_icon_.isNull() &&
        index.data(ServerTableModel::ProtectedRole).toBool();
    const QIcon icon = lock ? lock_icon_ : QIcon();

    if (!icon.isNull()) {
        QRect target(QPoint(0, 0), option.decorationSize);
        target.moveCenter(option.rect.center());
        icon.paint(painter, target);
    }
    const bool marked = has_mark(index);
    if (marked) {
        const QRect cell = text_area(option, false);
        const int dot = mark_size(option);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        // The selection is drawn in the mark colour: there the dot takes the text's.
        painter->setBrush(option.state & QStyle::State_Selected ? text_color_ : mark_color_);
        painter->drawEllipse(QRectF(cell.left(), cell.top() + (cell.height() - dot) / 2.0, dot, dot));
        painter->restore();
    }
    if (text.isEmpty()) {
        return;
    }
    const QRect area = text_area(option, index.column() == ServerTableModel::NameColumn);
    const QStaticText& shown = laid_out(text, font, area.width());
    const QSizeF size = shown.size();
    qreal x = area.left();
    if (alignment & Qt::AlignHCenter) {
        x = area.left() + (area.width() - size.width()) / 2;
    } else if (alignment & Qt::AlignRight) {
        x = area.right() - size.width();
    }
    const qreal y = area.top() + (area.height() - size.height()) / 2;
    painter->save();
    painter->setFont(font);
    painter->setPen(text_color_);
    painter->setClipRect(option.rect);
    painter->drawStaticText(QPointF(x, y), shown);
    painter->restore();
}

QRect ServerRowDelegate::text_area(const QStyleOptionViewItem& option, bool after_mark)
{
    const QWidget* widget = option.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // The mark's place and a gap of half its width, kept in every name cell whether the mark is
    // there or not, so that the names line up.
    const int dot = after_mark ? mark_size(option) : 0;
    return option.rect.adjusted(margin + dot + dot / 2, 0, -margin, 0);
}

bool ServerRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                  const QModelIndex& index)
{
    if (!event || event->type() != QEvent::ToolTip) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    if (index.column() == ServerTableModel::NameColumn || index.column() == ServerTableModel::MapColumn) {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        const bool marked = has_mark(index);
        // Cut off exactly when paint() would elide it.
        const bool cut = !cell.text.isEmpty() &&
            QFontMetrics(cell.font).horizontalAdvance(cell.text) >
                text_area(option, index.column() == ServerTableModel::NameColumn).width();
        // The friends on the server, under the whole name where that is cut off.
        const QString friends = marked ? index.data(Qt::ToolTipRole).toString() : QString();
        QStringList lines;
        if (cut) {
            lines.append(cell.text);
        }
        if (!friends.isEmpty()) {
            lines.append(friends);
        }
        if (!lines.isEmpty()) {
            QToolTip::showText(event->globalPos(), ui::plain_tool_tip(lines.join(u'\n')), view->viewport(),
                               view->visualRect(index));
            return true;
        }
    }
    QToolTip::hideText();
    return true;
}

}  // namespace lapwire::list

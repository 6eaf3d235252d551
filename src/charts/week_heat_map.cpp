/*
 * Draws a week as a grid of 7 days by 24 hours, each cell coloured by its average player count,
 * and lets mouse and keyboard pick an hour. Every cell is known by its hour of the week; cell_rect
 * turns that number into a place and hour_at turns a place back into the number, both from
 * cell_size and the label sizes, so drawing and hit testing agree. The hovered and the focused
 * hour are kept apart, with -1 for none. Pointing, as well as moving by keyboard, is reported
 * through hour_hovered, and choosing through hour_clicked.
 */
#include "charts/week_heat_map.h"

#include "charts/week_summary.h"
#include "ui_kit/theme.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <utility>

namespace lapwire::charts {

namespace {

constexpr int MIN_CELL = 6;
constexpr int LABEL_POINT_SIZE = 8;

QColor mixed(const QColor& from, const QColor& to, double share)
{
    // A share of 0 gives `from`, 1 gives `to`, 0.5 the middle of each channel; anything outside is
    // clamped, so no channel leaves its range.
    const double s = std::clamp(share, 0.0, 1.0);
    return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * s),
                            static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * s),
                            static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * s));
}

}  // namespace

WeekHeatMap::WeekHeatMap(const ui::Palette& colors, core::Translate t, QWidget* parent)
    : QWidget(parent), colors_(colors), t_(std::move(t))
{
    setObjectName(QStringLiteral("week_heat_map"));
    // Without tracking, moves would arrive only while a button is held, and hovering would not
    // work.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(ui::ui_font(LABEL_POINT_SIZE));
    retranslate();
}

void WeekHeatMap::set_week(const core::WeekActivity& week)
{
    week_ = week;
    peak_ = 0;
    for (int h = 0; h < core::HOURS_PER_WEEK; ++h) {
        // Hours without samples have no meaningful average and must not raise the peak that the
        // colours are scaled by.
        if (week_.samples[h] > 0) {
            peak_ = std::max(peak_, week_.average[h]);
        }
    }
    setAccessibleDescription(busiest_summary(week_, t_));
    update();
}

void WeekHeatMap::set_title_key(const QString& key)
{
    title_key_ = key;
    retranslate();
}

void WeekHeatMap::retranslate()
{
    // Measured once per language: every cell's place depends on it.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int day = 0; day < 7; ++day) {
        widest = std::max(widest, metrics.horizontalAdvance(short_day_name(day, t_)));
    }
    // The widest day name plus 6 pixels. paintEvent uses 4 of them to hold the names off the first
    // column.
    label_width_ = widest + 6;
    setAccessibleName(t_(title_key_));
    setAccessibleDescription(busiest_summary(week_, t_));
    // The size hints contain the label width, so the layout has to ask for them again.
    updateGeometry();
    update();
}

int WeekHeatMap::label_width() const
{
    return label_width_;
}

int WeekHeatMap::label_height() const
{
    return QFontMetrics(font()).height() + 2;
}

QSize WeekHeatMap::cell_size() const
{
    // Whole pixels only: 500 wide with 30 for the labels gives 470 / 24 = 19, and the 14 left over
    // stay empty at the right. Below the smallest cell the grid runs past the widget's edge
    // instead of shrinking further, and the size never reaches 0, by which hour_at divides.
    return {std::max(MIN_CELL, (width() - label_width()) / 24), std::max(MIN_CELL, (height() - label_height()) / 7)};
}

QSize WeekHeatMap::sizeHint() const
{
    return {label_width() + 24 * 12, label_height() + 7 * 13};
}

QSize WeekHeatMap::minimumSizeHint() const
{
    return {label_width() + 24 * MIN_CELL, label_height() + 7 * MIN_CELL};
}

QRect WeekHeatMap::cell_rect(int hour_of_week) const
{
    if (hour_of_week < 0 || hour_of_week >= core::HOURS_PER_WEEK) {
        return {};
    }
    const QSize cell = cell_size();
    // Hour 30 is column 6 of row 1. The one pixel less in each direction leaves the gap between
    // cells; hour_at counts that gap to the cell before it.
    return {label_width() + (hour_of_week % 24) * cell.width(), label_height() + (hour_of_week / 24) * cell.height(),
            cell.width() - 1, cell.height() - 1};
}

int WeekHeatMap::hour_at(const QPoint& point) const
{
    const QSize cell = cell_size();
    const int x = point.x() - label_width();
    const int y = point.y() - label_height();
    // Tested before dividing: integer division rounds towards zero, so a point just left of the
    // grid would otherwise count as hour 0.
    if (x < 0 || y < 0) {
        return -1;
    }
    const int hour = x / cell.width();
    const int day = y / cell.height();
    // The empty strip past the last column or row belongs to no cell.
    if (hour >= 24 || day >= 7) {
        return -1;
    }
    return core::hour_of_week(day, hour);
}

QColor WeekHeatMap::cell_color(double average) const
{
    // The square root spreads the quiet hours apart: a peak of 60 would otherwise paint every hour
    // under 10 the same grey.
    const double share = peak_ > 0 ? std::sqrt(std::max(0.0, average) / peak_) : 0.0;
    return mixed(QColor(colors_.bg_light), QColor(colors_.accent), share);
}

QString WeekHeatMap::cell_text(int hour) const
{
    const int day = hour / 24;
    const QString range = hour_range(hour % 24, hour % 24 + 1, t_);
    // No samples means unknown, which gets its own wording; an average of 0 from real samples is a
    // usual count like any other.
    if (week_.samples[hour] == 0) {
        return t_(QStringLiteral("heat_cell_unknown")).arg(day_name(day, t_), range);
    }
    return t_(QStringLiteral("heat_cell_tip")).arg(day_name(day, t_), range, usual_count_text(week_.average[hour]));
}

void WeekHeatMap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    painter.setPen(QColor(colors_.text_secondary));
    const QSize cell = cell_size();
    for (int day = 0; day < 7; ++day) {
        // Uses the full cell height, so each name is centred on its row of cells.
        const QRect row(0, label_height() + day * cell.height(), label_width() - 4, cell.height());
        painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, short_day_name(day, t_));
    }
    for (int hour = 0; hour < 24; hour += 6) {
        painter.drawText(QPoint(label_width() + hour * cell.width(), metrics.ascent()), QString::number(hour));
    }
    const QColor outline(colors_.bg_light);
    for (int h = 0; h < core::HOURS_PER_WEEK; ++h) {
        const QRect rect = cell_rect(h);
        if (week_.samples[h] == 0) {
            // Filled with the windows' own dark, so that it reads the same on any background.
            painter.fillRect(rect, QColor(colors_.bg_dark));
            painter.setPen(outline);
            painter.setBrush(Qt::NoBrush);
            // A one-pixel outline covers one pixel more than the rectangle's size, so the
            // rectangle is made smaller to stay inside the cell.
            painter.drawRect(rect.adjusted(0, 0, -1, -1));
        } else {
            painter.fillRect(rect, cell_color(week_.average[h]));
        }
    }
    painter.setBrush(Qt::NoBrush);
    // Both marks come after all cells, so no neighbour paints over them, and the focus mark comes
    // last, on top of the hover mark.
    if (hovered_ >= 0) {
        painter.setPen(QPen(QColor(colors_.text), 1));
        painter.drawRect(cell_rect(hovered_).adjusted(0, 0, -1, -1));
    }
    if (hasFocus() && focused_ >= 0) {
        painter.setPen(QPen(QColor(colors_.text), 2));
        painter.drawRect(cell_rect(focused_).adjusted(1, 1, -1, -1));
    }
}

bool WeekHeatMap::event(QEvent* event)
{
    // The label width was measured with the old font and has to be taken again; the event still
    // goes on to QWidget below.
    if (event->type() == QEvent::FontChange) {
        retranslate();
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int hour = hour_at(help->pos());
        if (hour >= 0) {
            // With the cell's rectangle given, the tip goes away once the pointer leaves that
            // cell, so it does not stay up with another hour's text.
            QToolTip::showText(help->globalPos(), ui::plain_tool_tip(cell_text(hour)), this, cell_rect(hour));
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void WeekHeatMap::set_hovered(int hour)
{
    // Mouse moves come far more often than the cell changes; only a change repaints and is
    // reported. Leaving the grid or the widget reports -1.
    if (hour == hovered_) {
        return;
    }
    hovered_ = hour;
    update();
    emit hour_hovered(hour);
}

void WeekHeatMap::mouseMoveEvent(QMouseEvent* event)
{
    set_hovered(hour_at(event->position().toPoint()));
}

void WeekHeatMap::leaveEvent(QEvent*)
{
    set_hovered(-1);
}

void WeekHeatMap::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The cell under the pointer at release counts, not the one where the button went down.
    const int hour = hour_at(event->position().toPoint());
    if (hour < 0) {
        return;
    }
    // The keyboard goes on from the clicked cell.
    focused_ = hour;
    update();
    emit hour_clicked(hour);
}

void WeekHeatMap::focusInEvent(QFocusEvent* event)
{
    // Only while no hour has been focused yet: coming back later keeps the earlier place.
    if (focused_ < 0) {
        // The keyboard starts on the busiest hour: where one would look first.
        focused_ = 0;
        for (int h = 0; h < core::HOURS_PER_WEEK; ++h) {
            // Takes the first hour that reaches the peak, so a tie goes to the earlier one. In a
            // week without players it stays at hour 0.
            if (week_.samples[h] > 0 && week_.average[h] >= peak_ && peak_ > 0) {
                focused_ = h;
                break;
            }
        }
    }
    QWidget::focusInEvent(event);
    update();
}

void WeekHeatMap::move_focus(int hour)
{
    focused_ = std::clamp(hour, 0, core::HOURS_PER_WEEK - 1);
    update();
    // Reported like a hover, so listeners show the keyboard's hour too; hovered_ itself keeps the
    // mouse's cell.
    emit hour_hovered(focused_);
}

void WeekHeatMap::keyPressEvent(QKeyEvent* event)
{
    // With nothing focused yet, the keys act from hour 0.
    const int current = std::max(focused_, 0);
    const int day = current / 24;
    const int hour = current % 24;
    switch (event->key()) {
    case Qt::Key_Left:
        // The arrows stop at the edges and do not wrap: Left at hour 24, the first of the second
        // day, stays there and does not go back to hour 23. Up and Down keep the hour and change
        // only the day.
        move_focus(core::hour_of_week(day, std::max(hour - 1, 0)));
        return;
    case Qt::Key_Right:
        move_focus(core::hour_of_week(day, std::min(hour + 1, 23)));
        return;
    case Qt::Key_Up:
        move_focus(core::hour_of_week(std::max(day - 1, 0), hour));
        return;
    case Qt::Key_Down:
        move_focus(core::hour_of_week(std::min(day + 1, 6), hour));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        focused_ = current;
        emit hour_clicked(current);
        return;
    default:
        // Other keys, Tab among them, keep their usual handling.
        QWidget::keyPressEvent(event);
    }
}

}  // namespace lapwire::charts

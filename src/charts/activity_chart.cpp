/*
 * Draws player counts over time as a stepped area with day ticks, a two-label axis and a line for
 * the seats. set_samples stores the data and the span, then make_columns boils the samples down to
 * one maximum for each pixel column, and paintEvent draws only from those columns. Columns and
 * painting share plot_rect, whose width depends on the widget's size, the font and the axis's top
 * number. The columns must therefore be made again after a change to any of these, as set_samples
 * and resizeEvent do.
 */
#include "charts/activity_chart.h"

#include "charts/week_summary.h"
#include "ui_kit/theme.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>

namespace lapwire::charts {

namespace {

constexpr int LABEL_POINT_SIZE = 8;
constexpr int MARGIN = 4;

}  // namespace

ActivityChart::ActivityChart(const ui::Palette& colors, core::Translate t, QWidget* parent)
    : QWidget(parent), colors_(colors), t_(std::move(t))
{
    setObjectName(QStringLiteral("activity_chart"));
    // Set before anything is measured: plot_rect takes its margins from this font.
    setFont(ui::ui_font(LABEL_POINT_SIZE));
    retranslate();
}

void ActivityChart::set_samples(std::vector<core::PlayerCountSample> samples, std::int64_t from_utc,
                                std::int64_t to_utc, std::optional<int> max_players)
{
    samples_ = std::move(samples);
    from_ = from_utc;
    // Keeps the span at least one second long, so the divisions by it hold even for equal or
    // reversed moments.
    to_ = std::max(to_utc, from_utc + 1);
    // A seat count of zero or less counts as unknown, and no line is drawn for it.
    max_players_ = max_players && *max_players > 0 ? max_players : std::nullopt;
    most_seen_ = 0;
    for (const core::PlayerCountSample& sample : samples_) {
        most_seen_ = std::max(most_seen_, sample.players);
    }
    // Only after max_players_ and most_seen_ are set: they decide the top label's width and
    // through it the number of columns.
    make_columns();
    setAccessibleDescription(last_days_summary(samples_, t_, zone_));
    update();
}

void ActivityChart::set_time_zone(const QTimeZone& zone)
{
    // The columns count in UTC seconds and stay as they are; only the summary and the day ticks
    // depend on the zone.
    zone_ = zone;
    retranslate();
}

void ActivityChart::retranslate()
{
    setAccessibleName(t_(QStringLiteral("last_days_title")));
    setAccessibleDescription(last_days_summary(samples_, t_, zone_));
    update();
}

int ActivityChart::axis_top() const
{
    // The most seen can exceed the seats, and then sets the top so that the steps stay inside the
    // plot. The 1 keeps y_of from dividing by zero when nobody was seen.
    return std::max({max_players_.value_or(0), most_seen_, 1});
}

QRect ActivityChart::plot_rect() const
{
    const QFontMetrics metrics(font());
    // Room on the left for the top number, on the assumption that no label is wider, and half a
    // text line above so that the number centred on the plot's top edge is not cut off. Width and
    // height stay at least 1 in a tiny widget.
    const int left = metrics.horizontalAdvance(QString::number(axis_top())) + 2 * MARGIN;
    const int bottom = metrics.height() + MARGIN;
    return QRect(left, MARGIN + metrics.height() / 2, std::max(1, width() - left - MARGIN),
                 std::max(1, height() - bottom - MARGIN - metrics.height() / 2));
}

QSize ActivityChart::sizeHint() const
{
    return {300, 110};
}

QSize ActivityChart::minimumSizeHint() const
{
    return {120, 60};
}

void ActivityChart::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    make_columns();
}

void ActivityChart::make_columns()
{
    const int width = plot_rect().width();
    columns_.assign(static_cast<std::size_t>(width), -1);
    if (width <= 0 || to_ <= from_) {
        return;
    }
    const double span = static_cast<double>(to_ - from_);
    const auto column_of = [&](std::int64_t utc) {
        // Seven days are 604800 s, so at 300 columns each stands for 2016 s and a moment 302400 s
        // in falls in column 150. The end of the span would give column 300 and is clamped to 299.
        return std::clamp(static_cast<int>((utc - from_) / span * width), 0, width - 1);
    };
    // A count stands until the next sample, as long as the history would have written one again
    // meanwhile; a longer wait is a time the server was not seen and stays a gap.
    for (std::size_t i = 0; i < samples_.size(); ++i) {
        const core::PlayerCountSample& sample = samples_[i];
        // A sample with no follower, or one too far off, covers just the column of its own moment.
        std::int64_t until = sample.utc_seconds;
        if (i + 1 < samples_.size() && samples_[i + 1].utc_seconds - sample.utc_seconds <= core::SAMPLE_REPEAT_SECONDS) {
            until = samples_[i + 1].utc_seconds;
        }
        // Judged by `until`, so a sample from before the span still counts when its count lasts
        // into it; it is then drawn from the left edge.
        if (until < from_ || sample.utc_seconds > to_) {
            continue;
        }
        const int last = column_of(std::min(until, to_));
        for (int column = column_of(std::max(sample.utc_seconds, from_)); column <= last; ++column) {
            int& most = columns_[static_cast<std::size_t>(column)];
            // Several samples can share a column, and the column where one count gives way to the
            // next belongs to both; the higher one wins, so short peaks stay visible.
            most = std::max(most, sample.players);
        }
    }
}

void ActivityChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect plot = plot_rect();
    const QFontMetrics metrics(font());
    painter.fillRect(plot, QColor(colors_.bg_medium));

    // A tick at every local midnight in the span, the day's short name in the middle of its part.
    const double span = static_cast<double>(to_ - from_);
    const auto x_of = [&](std::int64_t utc) { return plot.left() + (utc - from_) / span * plot.width(); };
    painter.setPen(QColor(colors_.text_secondary));
    // Begins with the midnight at or before from_, so that a first day cut short still gets its
    // name, though no tick.
    QDateTime day_start = QDateTime(QDateTime::fromSecsSinceEpoch(from_, zone_).date(), QTime(0, 0), zone_);
    while (day_start.toSecsSinceEpoch() < to_) {
        // A calendar day, not 86400 s: where the clocks change, a day has 23 or 25 hours and the
        // ticks would drift off midnight.
        const QDateTime next = day_start.addDays(1);
        const std::int64_t start = std::max<std::int64_t>(day_start.toSecsSinceEpoch(), from_);
        const std::int64_t end = std::min<std::int64_t>(next.toSecsSinceEpoch(), to_);
        if (day_start.toSecsSinceEpoch() >= from_) {
            const int x = static_cast<int>(x_of(start));
            painter.setPen(QColor(colors_.bg_light));
            painter.drawLine(x, plot.top(), x, plot.bottom() + MARGIN);
        }
        // Qt numbers Monday 1, while the names are asked for from 0.
        const QString label = short_day_name(day_start.date().dayOfWeek() - 1, t_);
        const QRectF part(x_of(start), plot.bottom() + MARGIN, x_of(end) - x_of(start), metrics.height());
        // A part too narrow for its name goes without one, so neighbouring names do not run into
        // each other.
        if (part.width() >= metrics.horizontalAdvance(label)) {
            painter.setPen(QColor(colors_.text_secondary));
            painter.drawText(part, Qt::AlignCenter, label);
        }
        day_start = next;
    }

    // The vertical axis: 0 and its top.
    const int top = axis_top();
    // Grows upwards from the bottom edge: with a top of 32 and a plot 64 pixels high, 16 players
    // lie 32 pixels above it.
    const auto y_of = [&](double players) { return plot.bottom() - players / top * plot.height(); };
    painter.setPen(QColor(colors_.text_secondary));
    const QRect labels(0, 0, plot.left() - MARGIN, height());
    painter.drawText(QRect(labels.left(), plot.top() - metrics.height() / 2, labels.width(), metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(top));
    painter.drawText(QRect(labels.left(), plot.bottom() - metrics.height() / 2, labels.width(), metrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("0"));

    // The seats, faint.
    if (max_players_) {
        QColor seats(colors_.text_secondary);
        seats.setAlpha(110);
        painter.setPen(QPen(seats, 1, Qt::DashLine));
        const int y = static_cast<int>(y_of(*max_players_));
        painter.drawLine(plot.left(), y, plot.right(), y);
    }

    // The counts as steps, one per pixel column, broken where nothing was counted.
    QColor fill(colors_.accent);
    fill.setAlpha(90);
    const QPen edge(QColor(colors_.accent), 1.5);
    painter.setRenderHint(QPainter::Antialiasing, false);
    std::size_t i = 0;
    const std::size_t n = columns_.size();
    while (i < n) {
        if (columns_[i] < 0) {
            ++i;
            continue;
        }
        // One polygon and one line for each unbroken run of counted columns. The inner loop moves
        // `i` past the run, so the outer one goes on from the gap.
        QPolygonF area;
        QPolygonF line;
        area << QPointF(plot.left() + static_cast<double>(i), plot.bottom() + 1);
        for (; i < n && columns_[i] >= 0; ++i) {
            const double y = y_of(columns_[i]);
            const double x = plot.left() + static_cast<double>(i);
            // Two points at the same height make the column's flat step; the next column's first
            // point, at the same x as this one's second, adds the upright edge.
            area << QPointF(x, y) << QPointF(x + 1, y);
            line << QPointF(x, y) << QPointF(x + 1, y);
        }
        // Closes the area at the base line. Fill and edge are drawn apart so that the outline
        // follows only the top of the steps, not the base or the outer sides.
        area << QPointF(plot.left() + static_cast<double>(i), plot.bottom() + 1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPolygon(area);
        painter.setPen(edge);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(line);
    }
}

}  // namespace lapwire::charts

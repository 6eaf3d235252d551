#pragma once

#include "core/activity.h"
#include "core/texts.h"
#include "ui_kit/palette.h"

#include <QTimeZone>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace lapwire::charts {

// A server's players over a span of time (the details window's last 7 days) as a step area, with
// a tick at each local midnight named by the day, and the server's seats as a faint line where
// they are known. Where no sample was taken (Lapwire was closed) the area has a gap. Its
// accessible description is the span's one-line summary.
class ActivityChart final : public QWidget {
    Q_OBJECT

public:
    ActivityChart(const ui::Palette& colors, core::Translate t, QWidget* parent = nullptr);

    // The samples between the two moments, oldest first, and the server's seats if known.
    void set_samples(std::vector<core::PlayerCountSample> samples, std::int64_t from_utc, std::int64_t to_utc,
                     std::optional<int> max_players);
    // The local time of the day ticks and the summary; the system's until told otherwise.
    void set_time_zone(const QTimeZone& zone);
    void retranslate();

    const std::vector<core::PlayerCountSample>& samples() const { return samples_; }
    // The area inside the axes where the counts are drawn.
    QRect plot_rect() const;
    // The highest count the vertical axis shows: the seats, or the most players seen, at least 1.
    int axis_top() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The most players of each pixel column of the plot, -1 where none was counted: twenty
    // thousand samples become a few hundred steps, made again when the samples or the width change.
    void make_columns();

    ui::Palette colors_;
    core::Translate t_;
    QTimeZone zone_ = QTimeZone::systemTimeZone();
    std::vector<core::PlayerCountSample> samples_;
    std::int64_t from_ = 0;
    std::int64_t to_ = 0;
    std::optional<int> max_players_;
    int most_seen_ = 0;
    std::vector<int> columns_;
};

}  // namespace lapwire::charts

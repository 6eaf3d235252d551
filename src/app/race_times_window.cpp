/*
 * Shows a week's activity as a heat map and lists the busiest servers of one hour beneath it.
 * Hovering an hour fills the list through show_hour; a click does the same and then emits the
 * address keys of those servers, and the receiver can report back through show_selected. The hour
 * last listed is remembered, so a change of language can write its list again. History is read
 * through activity_ at each use, so no reader is kept between calls.
 */
#include "app/race_times_window.h"

#include "app/child_window.h"
#include "charts/week_heat_map.h"
#include "charts/week_summary.h"
#include "core/network_text.h"
#include "ui_kit/button_row.h"
#include "ui_kit/theme.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace lapwire::app {

namespace {

constexpr int WINDOW_WIDTH = 640;
constexpr int WINDOW_HEIGHT = 600;
// The map and the list keep these heights whatever the window's size; the stretch under the status
// line takes up the spare height.
constexpr int MAP_HEIGHT = 190;
constexpr int LIST_HEIGHT = 150;

}  // namespace

// Builds the widgets with empty texts and leaves the wording to retranslate() and the data to
// reload(). Both use the labels, the map, the list and the button without a null check, so they
// run last. The parameters `t` and `activity` are moved from in the initializer list, so the body
// must use t_ and activity_.
RaceTimesWindow::RaceTimesWindow(QWidget* root, const ui::Theme& theme, core::Translate t, ActivitySource activity)
    : QDialog(root), t_(std::move(t)), activity_(std::move(activity))
{
    const ui::Palette& colors = theme.colors;
    const QString title = t_(QStringLiteral("race_times_title"));
    setup_child_window(this, root, colors, title, WINDOW_WIDTH, WINDOW_HEIGHT);
    // Beside the main window rather than over it: a click here selects servers in its list.
    setWindowModality(Qt::NonModal);
    setObjectName(QStringLiteral("race_times_window"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(25, 20, 25, 0);
    layout->setSpacing(0);

    heading_ = ui::make_plain_label(this, QString(), ui::ui_font(14, true), colors.accent);
    layout->addWidget(heading_);
    layout->addSpacing(6);
    hint_ = ui::make_plain_label(this, QString(), ui::ui_font(10), colors.text_secondary);
    hint_->setWordWrap(true);
    layout->addWidget(hint_);
    layout->addSpacing(12);

    heat_map_ = new charts::WeekHeatMap(colors, t_, this);
    heat_map_->set_title_key(QStringLiteral("race_times_title"));
    heat_map_->setFixedHeight(MAP_HEIGHT);
    layout->addWidget(heat_map_);
    layout->addSpacing(8);
    summary_ = ui::make_plain_label(this, QString(), ui::ui_font(10, true), colors.text);
    summary_->setObjectName(QStringLiteral("race_times_summary"));
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    layout->addSpacing(14);

    busiest_heading_ = ui::make_plain_label(this, QString(), ui::ui_font(11, true), colors.text);
    busiest_heading_->setObjectName(QStringLiteral("busiest_heading"));
    layout->addWidget(busiest_heading_);
    layout->addSpacing(5);
    busiest_ = new QListWidget(this);
    busiest_->setObjectName(QStringLiteral("busiest_list"));
    busiest_->setFixedHeight(LIST_HEIGHT);
    // Rows are for reading only; servers are chosen by clicking an hour on the map.
    busiest_->setSelectionMode(QAbstractItemView::NoSelection);
    busiest_->setFont(ui::ui_font(10));
    busiest_->setStyleSheet(QStringLiteral("QListWidget { background: %1; color: %2; border: 1px solid %3; }")
                                .arg(colors.bg_medium, colors.text, colors.bg_light));
    layout->addWidget(busiest_);
    layout->addSpacing(8);
    status_ = ui::make_plain_label(this, QString(), ui::ui_font(10), colors.accent);
    status_->setObjectName(QStringLiteral("race_times_status"));
    status_->setWordWrap(true);
    layout->addWidget(status_);
    layout->addStretch(1);

    close_btn_ =
        ui::make_window_button(this, colors, ui::WindowButtonRole::other, QString(), QStringLiteral("close_btn"));
    connect(close_btn_, &QPushButton::clicked, this, &QDialog::close);
    layout->addLayout(ui::make_button_row({nullptr, close_btn_}, ui::WINDOW_BUTTON_ROW_MARGINS));

    connect(heat_map_, &charts::WeekHeatMap::hour_hovered, this, [this](int hour) {
        // Leaving the map keeps the last hour's servers in view.
        if (hour >= 0) {
            show_hour(hour);
        }
    });
    connect(heat_map_, &charts::WeekHeatMap::hour_clicked, this, &RaceTimesWindow::on_hour_clicked);
    retranslate();
    reload();
}

void RaceTimesWindow::retranslate()
{
    const QString title = t_(QStringLiteral("race_times_title"));
    setWindowTitle(title);
    heading_->setText(title);
    heading_->setAccessibleName(title);
    hint_->setText(t_(QStringLiteral("race_times_hint")));
    hint_->setAccessibleName(hint_->text());
    busiest_->setAccessibleName(t_(QStringLiteral("busiest_servers")));
    const QString close = core::upper(t_(QStringLiteral("close")));
    close_btn_->setText(close);
    close_btn_->setAccessibleName(close);
    heat_map_->retranslate();
    // Taken from the map's own description, so the map must be retranslated first or the summary
    // would stay in the old language.
    summary_->setText(heat_map_->accessibleDescription());
    summary_->setAccessibleName(summary_->text());
    // The counts given to show_selected are not kept, so its sentence cannot be written again in
    // the new language.
    status_->clear();
    // Hour 0 is a real hour, the first of the week, so only a negative value means that nothing is
    // listed.
    if (hour_shown_ >= 0) {
        show_hour(hour_shown_);
    }
}

void RaceTimesWindow::reload()
{
    heat_map_->set_week(activity_().week_of_game());
    summary_->setText(heat_map_->accessibleDescription());
    summary_->setAccessibleName(summary_->text());
    busiest_->clear();
    busiest_heading_->clear();
    // Forgets the hour along with its list, so a later retranslate() does not bring the list back.
    hour_shown_ = -1;
}

// Expects an hour from 0 to 167, counted from the start of day 0. Hour 50 gives day 2 and hour 2,
// shown as the range 2 to 3; hour 167 gives day 6 and the range 23 to 24. A value of -1 would give
// hour -1, which is why the hover handler filters it out.
void RaceTimesWindow::show_hour(int hour_of_week)
{
    // Set before the early return below, so an hour without servers is also shown again after a
    // change of language.
    hour_shown_ = hour_of_week;
    const int day = hour_of_week / 24;
    const int hour = hour_of_week % 24;
    busiest_heading_->setText(
        t_(QStringLiteral("busiest_at_hour")).arg(charts::day_name(day, t_), charts::hour_range(hour, hour + 1, t_)));
    busiest_heading_->setAccessibleName(busiest_heading_->text());
    busiest_->clear();
    const std::vector<core::BusyServer> servers = activity_().busiest_at(hour_of_week, BUSIEST_SHOWN);
    if (servers.empty()) {
        busiest_->addItem(t_(QStringLiteral("busiest_none_at_hour")));
        return;
    }
    for (const core::BusyServer& server : servers) {
        // The history keeps names as the network text rules left them; made sure of again where
        // they are shown.
        busiest_->addItem(t_(QStringLiteral("busy_server_line"))
                              .arg(core::network_text(server.name), charts::usual_count_text(server.average)));
    }
}

// Lists the hour first, since a click need not follow a hover. The second query uses the same hour
// and limit as show_hour, so the keys stand for the servers just listed.
void RaceTimesWindow::on_hour_clicked(int hour_of_week)
{
    show_hour(hour_of_week);
    QStringList keys;
    for (const core::BusyServer& server : activity_().busiest_at(hour_of_week, BUSIEST_SHOWN)) {
        keys.append(server.address_key);
    }
    // With no servers there is nothing to ask for, and an earlier click's result would be
    // misleading beside the empty hour.
    if (keys.isEmpty()) {
        status_->clear();
        return;
    }
    emit servers_chosen(keys);
}

// `selected` can be lower than `asked`: 5 and 8 mean that three of the hour's servers were not
// selected.
void RaceTimesWindow::show_selected(int selected, int asked)
{
    status_->setText(t_(QStringLiteral("race_times_selected")).arg(selected).arg(asked));
    status_->setAccessibleName(status_->text());
}

// An hour without servers still yields one line, the "none" text, while an empty result means that
// no hour is listed.
QStringList RaceTimesWindow::busiest_lines() const
{
    QStringList lines;
    for (int row = 0; row < busiest_->count(); ++row) {
        lines.append(busiest_->item(row)->text());
    }
    return lines;
}

}  // namespace lapwire::app

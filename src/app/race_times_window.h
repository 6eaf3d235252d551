#pragma once

#include "core/activity.h"
#include "core/texts.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace lapwire::charts {
class WeekHeatMap;
}

namespace lapwire::ui {
struct Theme;
}

namespace lapwire::app {

// "When do people race?": the whole game's usual week as a heat map over every server seen, the
// busiest servers at the hour under the mouse (or the keyboard's cell) with what they usually
// have, and a click on an hour asking for those servers to be selected in the server list. It
// stays beside the main window without blocking it, so that the list can be looked at.
class RaceTimesWindow final : public QDialog {
    Q_OBJECT

public:
    // Asked afresh each time: the history may open while the window is shown.
    using ActivitySource = std::function<const core::ActivityReader&()>;
    // At most this many servers are listed for an hour.
    static constexpr std::size_t BUSIEST_SHOWN = 8;

    RaceTimesWindow(QWidget* root, const ui::Theme& theme, core::Translate t, ActivitySource activity);

    // Reads the game's week again.
    void reload();
    // Every text again in the language in force.
    void retranslate();
    // Lists the busiest servers of that hour of the week.
    void show_hour(int hour_of_week);
    // What the list made of the last click: `selected` of the `asked` servers are selected there.
    void show_selected(int selected, int asked);

    // ---- Parts, for tests and tools ----
    charts::WeekHeatMap* heat_map() const { return heat_map_; }
    QListWidget* busiest_list() const { return busiest_; }
    QLabel* busiest_heading() const { return busiest_heading_; }
    QLabel* summary_line() const { return summary_; }
    QLabel* status_line() const { return status_; }
    QPushButton* close_button() const { return close_btn_; }
    // The lines of the busiest list, as shown.
    QStringList busiest_lines() const;

signals:
    // A click (or Enter) on an hour: the address keys of its busiest servers, most first.
    void servers_chosen(const QStringList& address_keys);

private:
    void on_hour_clicked(int hour_of_week);

    core::Translate t_;
    ActivitySource activity_;
    // The hour whose servers are listed, -1 before any.
    int hour_shown_ = -1;
    QLabel* heading_ = nullptr;
    QLabel* hint_ = nullptr;
    charts::WeekHeatMap* heat_map_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* busiest_heading_ = nullptr;
    QListWidget* busiest_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* close_btn_ = nullptr;
};

}  // namespace lapwire::app

#pragma once

#include "core/server_record.h"
#include "core/texts.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QTreeView;

namespace lapwire::ui {
class Dialogs;
struct Theme;
}  // namespace lapwire::ui

namespace lapwire::list {

class FilterBar;
class ServerFilterProxy;
class ServerTableModel;

// The left panel: the filter bar, the server list with its loading overlay, the CONNECT,
// ADD TO FAVORITES, DETAILS and REFRESH buttons and the status line. It shows the rows of the model
// it is given, through its own filter and sort proxy, and tells the rest of the program what the
// user wants with the selected server. Whoever owns the model fills it.
class ServerListPanel final : public QWidget {
    Q_OBJECT

public:
    // `model` outlives the panel.
    ServerListPanel(ServerTableModel& model, const ui::Theme& theme, core::Translate t, ui::Dialogs& dialogs,
                    QWidget* parent = nullptr);
    ~ServerListPanel() override;

    void retranslate();

    // ---- A load's steps ----
    // Covers the list with the loading overlay showing `overlay_text`.
    void begin_load(const QString& overlay_text);
    // Hides the overlay and sorts by players, most first.
    void finish_load();
    // The model's rows got a live pass's values: filters and sorts again by the current rules, in
    // one repaint. The selected server stays selected (unless the filters now hide it), a
    // selected row that was in view stays in view, and the list does not scroll otherwise.
    void follow_live_values();
    void show_loading_overlay();
    void hide_loading_overlay();
    bool loading_overlay_shown() const;
    QString loading_text() const;
    // The centred "no server matches" line over the list, shown when the filters or the search
    // hide every record of the list.
    bool no_match_line_shown() const;
    QLabel* no_match_line() const { return no_match_label_; }
    // What a player without a Steam Web API key sees in place of the list after the load failed:
    // that Lapwire needs one, a button to the key field of Settings and the page that gives one.
    // Any load that starts or ends takes it away.
    void show_api_key_guidance();
    void hide_api_key_guidance();
    bool api_key_guidance_shown() const;

    void set_status(const QString& text);
    QString status_text() const;

    // ---- Order and filters ----
    // What a click on a heading does: sorts by that column (name, track, players or ping; other
    // columns do nothing) and makes the heading's next click sort the other way.
    void sort_column(int column, Qt::SortOrder order);
    // The direction of the heading's next click: ascending until the heading was used.
    Qt::SortOrder next_sort_order(int column) const;
    // The order the list is in, as the header's arrow shows it: the column (-1 before any sort)
    // and its direction.
    int sorted_column() const;
    Qt::SortOrder sorted_order() const;
    // Rebuilds the shown rows from the records with the filter bar's state, in the order the
    // arrow shows.
    void apply_filters();

    // Selects the shown rows of the servers with these address keys (ServerRecord::address_key),
    // makes the first of them current and scrolls it into view; what the filters hide stays
    // hidden. How many were selected.
    int select_servers(const QStringList& address_keys);
    // The record of the topmost selected row in the list's current order, or null.
    std::shared_ptr<core::ServerRecord> selected_record() const;
    // The record shown at row `row` of the list, or null.
    std::shared_ptr<core::ServerRecord> record_shown_at(int row) const;
    int shown_count() const;

    // ---- Parts, for the application's tests and tools ----
    FilterBar* filter_bar() const { return filter_bar_; }
    QTreeView* view() const { return server_tree_; }
    ServerTableModel* model() const { return model_; }
    ServerFilterProxy* proxy() const { return proxy_; }
    QPushButton* connect_button() const { return connect_btn_; }
    QPushButton* add_favorite_button() const { return add_fav_main_btn_; }
    QPushButton* details_button() const { return details_btn_; }
    QPushButton* refresh_button() const { return refresh_btn_; }
    QPushButton* find_driver_button() const { return find_driver_btn_; }
    QLabel* status_label() const { return status_label_; }
    QFrame* loading_overlay() const { return loading_overlay_; }
    QWidget* list_area() const { return list_area_; }
    QFrame* api_key_guidance() const { return key_guidance_; }
    QPushButton* api_key_settings_button() const { return key_settings_btn_; }
    QPushButton* api_key_link() const { return key_link_; }

signals:
    void join_requested(const core::ServerRecord& record);
    void add_to_favorites_requested(const core::ServerRecord& record);
    void details_requested(const core::ServerRecord& record);
    void refresh_requested();
    // FIND DRIVER (its button, or Ctrl+Shift+F anywhere in the window).
    void find_driver_requested();
    // The guidance's button: the Settings window, at its key field.
    void api_key_settings_requested();
    // Every new text of the status line, for screen readers and observers.
    void status_changed(const QString& text);

private:
    void build_list_area(const ui::Theme& theme);
    void build_list_view(const ui::Theme& theme);
    void build_overlay(const ui::Theme& theme);
    void build_key_guidance(const ui::Theme& theme);
    void build_buttons(const ui::Theme& theme);
    void build_status_line(const ui::Theme& theme);
    void build_shortcuts();
    void update_no_match_line();
    void set_headings();
    void on_heading_clicked(int section);
    // Sorts and shows the arrow there; the header's arrow is where the list's order is kept.
    void sort_rows(int column, Qt::SortOrder order);
    // The selected record, or a "no selection" warning and null.
    std::shared_ptr<core::ServerRecord> selected_or_warn();

    core::Translate t_;
    ui::Dialogs& dialogs_;

    ServerTableModel* model_ = nullptr;
    ServerFilterProxy* proxy_ = nullptr;
    FilterBar* filter_bar_ = nullptr;
    QWidget* list_area_ = nullptr;
    QTreeView* server_tree_ = nullptr;
    QFrame* loading_overlay_ = nullptr;
    QLabel* loading_spinner_ = nullptr;
    QLabel* no_match_label_ = nullptr;
    QFrame* key_guidance_ = nullptr;
    QLabel* key_guidance_title_ = nullptr;
    QLabel* key_guidance_text_ = nullptr;
    QPushButton* key_settings_btn_ = nullptr;
    QLabel* key_get_label_ = nullptr;
    QPushButton* key_link_ = nullptr;
    QPushButton* connect_btn_ = nullptr;
    QPushButton* add_fav_main_btn_ = nullptr;
    QPushButton* details_btn_ = nullptr;
    QPushButton* refresh_btn_ = nullptr;
    QPushButton* find_driver_btn_ = nullptr;
    QLabel* status_label_ = nullptr;

    // The direction of each heading's next click, by column; each heading keeps its own.
    QHash<int, Qt::SortOrder> next_sort_order_;
};

}  // namespace lapwire::list

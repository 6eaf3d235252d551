#pragma once

#include "core/texts.h"

#include <QWidget>

class QStackedWidget;
class QTabBar;

namespace lapwire::ui {
class Dialogs;
struct Theme;
}  // namespace lapwire::ui

namespace lapwire::favorites {

class FavoritesList;
class FavoritesPanel;
class RecentList;
class RecentPanel;

// The right column: FAVORITES and RECENT as two tabs of one heading, each showing its own list and
// buttons below. The tabs take the keyboard's focus like any control, and the arrow keys switch.
class FavoritesColumn final : public QWidget {
    Q_OBJECT

public:
    enum View { FavoritesView = 0, RecentView };

    FavoritesColumn(const ui::Theme& theme, core::Translate t, ui::Dialogs& dialogs, const FavoritesList& favorites,
                    const RecentList& recent, QWidget* parent = nullptr);

    void retranslate();
    void show_view(View view);
    View current_view() const;

    FavoritesPanel* favorites_panel() const { return favorites_panel_; }
    RecentPanel* recent_panel() const { return recent_panel_; }
    QTabBar* view_tabs() const { return tabs_; }

private:
    void build_heading(const ui::Theme& theme);

    core::Translate t_;
    QTabBar* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    FavoritesPanel* favorites_panel_ = nullptr;
    RecentPanel* recent_panel_ = nullptr;
};

}  // namespace lapwire::favorites

/*
 * Lays out a heading with a tab bar above a stack of two panels, one per tab. The tab bar holds
 * the current view: its index drives the stack through a signal, and both show_view() and
 * current_view() go through it. This works only while the tabs, the stack's pages and the View
 * values keep the same order. The texts are set in retranslate(), which the constructor calls
 * last, once the tabs and both panels exist.
 */
#include "favorites/favorites_column.h"

#include "favorites/favorites_panel.h"
#include "favorites/recent_panel.h"
#include "ui_kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace lapwire::favorites {

FavoritesColumn::FavoritesColumn(const ui::Theme& theme, core::Translate t, ui::Dialogs& dialogs,
                                 const FavoritesList& favorites, const RecentList& recent, QWidget* parent)
    : QWidget(parent), t_(t)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Needs the layout made above, to which it adds the heading, and has to run before the connect
    // below, since it creates tabs_.
    build_heading(theme);
    layout->addSpacing(10);
    stack_ = new QStackedWidget(this);
    favorites_panel_ = new FavoritesPanel(theme, t, dialogs, favorites, stack_);
    recent_panel_ = new RecentPanel(theme, t, dialogs, recent, stack_);
    // The pages go in by View value, favorites at 0 and recent at 1, because the tab index is used
    // as the page index unchanged.
    stack_->addWidget(favorites_panel_);
    stack_->addWidget(recent_panel_);
    layout->addWidget(stack_, 1);
    // Tabs and stack agree without a first signal: each makes the first item added to it the
    // current one, so both start at 0.
    connect(tabs_, &QTabBar::currentChanged, stack_, &QStackedWidget::setCurrentIndex);
    retranslate();
}

void FavoritesColumn::build_heading(const ui::Theme& theme)
{
    const ui::Palette& colors = theme.colors;
    auto* heading = new QWidget(this);
    heading->setObjectName(QStringLiteral("fav_heading"));
    heading->setAutoFillBackground(true);
    // The id selector keeps the background to the heading itself; a bare rule would pass down to
    // its child widgets.
    heading->setStyleSheet(QStringLiteral("#fav_heading { background: %1; }").arg(colors.bg_light));
    auto* heading_layout = new QHBoxLayout(heading);
    heading_layout->setContentsMargins(10, 6, 10, 6);
    heading_layout->setSpacing(0);
    // Together with the stretch after the tabs, this centres the icon and the tabs as one group.
    heading_layout->addStretch(1);
    // The theme may have no such icon; the heading then holds the tabs alone.
    if (const QPixmap* headline = theme.icon("favorites_headline")) {
        auto* icon_label = new QLabel(heading);
        icon_label->setPixmap(*headline);
        icon_label->setContentsMargins(0, 0, 8, 0);
        icon_label->setStyleSheet(QStringLiteral("background: transparent;"));
        heading_layout->addWidget(icon_label);
    }
    tabs_ = new QTabBar(heading);
    tabs_->setObjectName(QStringLiteral("fav_view_tabs"));
    tabs_->setDrawBase(false);
    tabs_->setExpanding(false);
    tabs_->setFocusPolicy(Qt::StrongFocus);
    tabs_->setFont(theme.button_font(13));
    // The tab in front in the accent colour and underlined, the other one grey; the keyboard's
    // focus draws a frame around the tab bar.
    tabs_->setStyleSheet(QStringLiteral("QTabBar { background: transparent; }"
                                        "QTabBar::tab { background: transparent; color: %1; padding: 10px 12px;"
                                        " border: none; border-bottom: 2px solid transparent; }"
                                        "QTabBar::tab:selected { color: %2; border-bottom: 2px solid %2; }"
                                        "QTabBar::tab:hover:!selected { color: %3; }"
                                        "QTabBar:focus { border: 1px dotted %2; }")
                             .arg(colors.text_secondary, colors.accent, colors.text));
    // The two tabs only take their places here, 0 and 1; retranslate() gives them their text.
    tabs_->addTab(QString());
    tabs_->addTab(QString());
    heading_layout->addWidget(tabs_);
    heading_layout->addStretch(1);
    layout()->addWidget(heading);
}

// Can be called again whenever the language changes: each text is fetched anew through t_, and the
// panels then renew their own.
void FavoritesColumn::retranslate()
{
    tabs_->setTabText(FavoritesView, core::upper(t_(QStringLiteral("favorites"))));
    tabs_->setTabText(RecentView, core::upper(t_(QStringLiteral("recent"))));
    tabs_->setAccessibleName(t_(QStringLiteral("favorites_views")));
    favorites_panel_->retranslate();
    recent_panel_->retranslate();
}

void FavoritesColumn::show_view(View view)
{
    // The stack follows through currentChanged. Asking for the view already in front emits nothing
    // and changes nothing.
    tabs_->setCurrentIndex(view);
}

FavoritesColumn::View FavoritesColumn::current_view() const
{
    // An index other than RecentView, even -1, counts as the favorites view.
    return tabs_->currentIndex() == RecentView ? RecentView : FavoritesView;
}

}  // namespace lapwire::favorites

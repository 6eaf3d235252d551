#pragma once

#include "ui_kit/dialogs.h"

#include <QAbstractButton>
#include <QMargins>
#include <QObject>
#include <QString>

#include <functional>
#include <initializer_list>

class QAbstractItemView;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace lapwire::ui {

struct Palette;

// ---- Button rows ----

// The margins of the button row at the foot of a child window.
inline constexpr QMargins WINDOW_BUTTON_ROW_MARGINS{0, 12, 0, 20};

// A child window's button: its main action in the accent colour, the others grey.
enum class WindowButtonRole { main, other };

// A window button (make_window_button) in the palette's colours for `role`, named `object_name`
// for tests and tools.
QPushButton* make_window_button(QWidget* parent, const Palette& colors, WindowButtonRole role, const QString& text,
                                const QString& object_name);

// `buttons` side by side, 10 px apart, in their order; a null entry stands for a stretch that
// pushes the buttons after it towards the far end.
QHBoxLayout* make_button_row(std::initializer_list<QPushButton*> buttons, const QMargins& margins);

// ---- Buttons that act on a list's selected row ----

// The topmost selected row of `view`, or -1 when no row is selected.
int topmost_selected_row(const QAbstractItemView* view);

// What a button that needs a selected row says without one: "No selection", with the text of
// `select_key` ("select_server", "select_favorite", ...) telling what to select.
void warn_no_selection(Dialogs& dialogs, QWidget* parent, const core::Translate& t, const QString& select_key);

// `selected` (a pointer or an optional) as it is; when it holds nothing, the no-selection warning
// has been shown.
template <typename Selected>
Selected selection_or_warning(Selected selected, Dialogs& dialogs, QWidget* parent, const core::Translate& t,
                              const QString& select_key)
{
    if (!selected) {
        warn_no_selection(dialogs, parent, t, select_key);
    }
    return selected;
}

// A click on `button` emits `signal` of `owner` with what `select` (a member of `owner`, which
// warns when nothing is selected) gives; nothing is emitted when it gives nothing.
template <typename Owner, typename Select, typename Item>
void emit_selection_on_click(QAbstractButton* button, Owner* owner, Select select, void (Owner::*signal)(const Item&))
{
    QObject::connect(button, &QAbstractButton::clicked, owner, [owner, select, signal] {
        if (const auto item = std::invoke(select, owner)) {
            std::invoke(signal, owner, *item);  // emits it
        }
    });
}

}  // namespace lapwire::ui

/*
 * Builds coloured buttons and the rows that hold them, and finds the first selected row of an item
 * view. The functions keep no state; where topmost_selected_row() gives -1, a caller can answer
 * with warn_no_selection().
 */
#include "ui_kit/button_row.h"

#include "ui_kit/palette.h"
#include "ui_kit/theme.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>

namespace lapwire::ui {

QPushButton* make_window_button(QWidget* parent, const Palette& colors, WindowButtonRole role, const QString& text,
                                const QString& object_name)
{
    QPushButton* button = role == WindowButtonRole::main
        ? make_window_button(parent, text, colors.accent, colors.text_black, colors.accent_hover)
        : make_window_button(parent, text, colors.bg_light, colors.text, colors.bg_medium);
    button->setObjectName(object_name);
    return button;
}

// A null entry becomes a stretch: {a, nullptr, b} puts a at the left end and b at the right. The
// layout is returned without a parent, so the caller must install it.
QHBoxLayout* make_button_row(std::initializer_list<QPushButton*> buttons, const QMargins& margins)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(margins);
    row->setSpacing(10);
    for (QPushButton* button : buttons) {
        if (button) {
            row->addWidget(button);
        } else {
            row->addStretch(1);
        }
    }
    return row;
}

int topmost_selected_row(const QAbstractItemView* view)
{
    // A view has no selection model until it is given a model.
    const QItemSelectionModel* selection = view->selectionModel();
    if (!selection) {
        return -1;
    }
    int topmost = -1;
    // selectedRows() promises no order: rows 7, 3 and 5 give 3.
    for (const QModelIndex& index : selection->selectedRows()) {
        if (topmost < 0 || index.row() < topmost) {
            topmost = index.row();
        }
    }
    return topmost;
}

void warn_no_selection(Dialogs& dialogs, QWidget* parent, const core::Translate& t, const QString& select_key)
{
    dialogs.warning(parent, t(QStringLiteral("no_selection")), t(select_key));
}

}  // namespace lapwire::ui

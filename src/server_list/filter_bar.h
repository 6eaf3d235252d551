#pragma once

#include "core/texts.h"
#include "server_list/server_filter.h"

#include <QFrame>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace lapwire::ui {
struct Theme;
}

namespace lapwire::list {

// The strip above the server list: three check boxes that hide empty, full and protected servers,
// one that keeps only the servers where friends drive, and the search box. It reports every change; the list decides
// what that means.
class FilterBar final : public QFrame {
    Q_OBJECT

public:
    FilterBar(const ui::Theme& theme, core::Translate t, QWidget* parent = nullptr);

    void retranslate();

    FilterState filters() const;
    QString search_text() const;

    QCheckBox* hide_empty_box() const { return hide_empty_cb_; }
    QCheckBox* hide_full_box() const { return hide_full_cb_; }
    QCheckBox* hide_protected_box() const { return hide_private_cb_; }
    QCheckBox* friends_racing_box() const { return friends_racing_cb_; }
    QLineEdit* search_box() const { return search_entry_; }
    QLabel* hide_servers_label() const { return hide_servers_label_; }

signals:
    // A check box was toggled or the search text changed (on every keystroke).
    void filters_changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* make_check_box(const QString& key);
    void build_search(const ui::Theme& theme);

    core::Translate t_;
    QLabel* hide_servers_label_ = nullptr;
    QCheckBox* hide_empty_cb_ = nullptr;
    QCheckBox* hide_full_cb_ = nullptr;
    QCheckBox* hide_private_cb_ = nullptr;
    QCheckBox* friends_racing_cb_ = nullptr;
    QLabel* search_icon_label_ = nullptr;
    QLineEdit* search_entry_ = nullptr;
    QString check_box_style_;
};

}  // namespace lapwire::list

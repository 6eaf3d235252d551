#pragma once

#include "core/activity.h"
#include "core/texts.h"
#include "ui_kit/palette.h"

#include <QColor>
#include <QRect>
#include <QWidget>

namespace lapwire::charts {

// A week as 7 × 24 cells: a row per day from Monday, a column per hour, each coloured by how many
// usually race then, from the list's grey for nobody to the accent for the week's peak. An hour
// history knows nothing of is an outline only, so that it never reads as an empty hour. Hovering a
// cell says which hour of the week it is; the arrow keys move a focused cell and Enter (or Space)
// clicks it. Its accessible description is the week's one-line summary.
class WeekHeatMap final : public QWidget {
    Q_OBJECT

public:
    WeekHeatMap(const ui::Palette& colors, core::Translate t, QWidget* parent = nullptr);

    void set_week(const core::WeekActivity& week);
    const core::WeekActivity& week() const { return week_; }
    // The text key of the accessible name; "typical_week_title" until told otherwise.
    void set_title_key(const QString& key);
    void retranslate();

    // The cell the keyboard is on (-1 before the map had the focus), and the one under the mouse.
    int focused_hour() const { return focused_; }
    int hovered_hour() const { return hovered_; }
    // Where the cell of an hour of the week is drawn, and the hour drawn at a point (-1 off the
    // cells).
    QRect cell_rect(int hour_of_week) const;
    int hour_at(const QPoint& point) const;
    // The colour of a known hour's cell; a cell of an unknown hour is left unfilled.
    QColor cell_color(double average) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The hour of the week under the mouse or the keyboard's cell; -1 when the mouse left.
    void hour_hovered(int hour_of_week);
    void hour_clicked(int hour_of_week);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int label_width() const;
    int label_height() const;
    QSize cell_size() const;
    void set_hovered(int hour);
    void move_focus(int hour);
    QString cell_text(int hour) const;

    ui::Palette colors_;
    core::Translate t_;
    QString title_key_ = QStringLiteral("typical_week_title");
    core::WeekActivity week_;
    double peak_ = 0;
    // The room of the day names, left of the cells.
    int label_width_ = 0;
    int focused_ = -1;
    int hovered_ = -1;
};

}  // namespace lapwire::charts

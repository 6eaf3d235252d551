#pragma once

#include "ui_kit/palette.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace lapwire::ui {

// Shows where the keyboard is: a ring in the accent colour around the control that Tab, Shift+Tab
// or a shortcut moved the focus to, and none around a control the mouse clicked, as desktop
// programs do. The dark panels make the style's own focus frame almost invisible. It also lets
// Enter press a focused push button as Space does, outside dialogs too.
//
// One object watches every widget of the application while it lives; the ring is drawn by a
// widget laid over the focused control's window, so no control's style sheet has to change.
class FocusRing final : public QObject {
    Q_OBJECT

public:
    explicit FocusRing(const Palette& colors, QObject* parent = nullptr);
    ~FocusRing() override;

    // The control the ring is around, or null when no ring is shown.
    QWidget* ringed() const;
    // The ring itself, for tests.
    QWidget* ring() const { return ring_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_around(QWidget* widget);
    void hide_ring();
    void place();

    QColor color_;
    QPointer<QWidget> target_;
    QPointer<QWidget> ring_;
};

}  // namespace lapwire::ui

#include "ui_kit/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

namespace lapwire::ui {

namespace {

constexpr int RING_WIDTH = 2;

// The ring: a frame only, transparent inside and for the mouse.
class RingWidget final : public QWidget {
public:
    RingWidget(const QColor& color, QWidget* parent) : QWidget(parent), color_(color)
    {
        setObjectName(QStringLiteral("focus_ring"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color_);
        const QRect all = rect();
        // Four bars rather than a stroked rectangle: crisp at any scale.
        painter.drawRect(QRect(all.left(), all.top(), all.width(), RING_WIDTH));
        painter.drawRect(QRect(all.left(), all.bottom() - RING_WIDTH + 1, all.width(), RING_WIDTH));
        painter.drawRect(QRect(all.left(), all.top(), RING_WIDTH, all.height()));
        painter.drawRect(QRect(all.right() - RING_WIDTH + 1, all.top(), RING_WIDTH, all.height()));
    }

private:
    QColor color_;
};

bool is_keyboard_reason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}

}  // namespace

FocusRing::FocusRing(const Palette& colors, QObject* parent) : QObject(parent), color_(colors.accent)
{
    qApp->installEventFilter(this);
}

FocusRing::~FocusRing()
{
    if (qApp) {
        qApp->removeEventFilter(this);
    }
    delete ring_.data();
}

QWidget* FocusRing::ringed() const
{
    return ring_ && !ring_->isHidden() ? target_.data() : nullptr;
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType() || watched == ring_) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        if (is_keyboard_reason(static_cast<QFocusEvent*>(event)->reason())) {
            show_around(widget);
        } else if (widget != target_) {
            hide_ring();
        }
        break;
    case QEvent::FocusOut:
        if (widget == target_) {
            hide_ring();
        }
        break;
    case QEvent::MouseButtonPress:
        // A click is not the keyboard, even on the control that already has the focus.
        if (target_ && (widget == target_ || target_->isAncestorOf(widget))) {
            hide_ring();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (widget == target_) {
            place();
        }
        break;
    case QEvent::Hide:
        if (widget == target_) {
            hide_ring();
        }
        break;
    case QEvent::KeyPress: {
        // Enter on a focused push button presses it as Space does. A dialog's buttons already
        // take Enter themselves (auto-default) and keep doing so; the main window's ignore it.
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* button = qobject_cast<QPushButton*>(widget);
        if (button && !button->autoDefault() && button->hasFocus() && button->isEnabled() && !key->isAutoRepeat() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            button->click();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

void FocusRing::show_around(QWidget* widget)
{
    QWidget* window = widget->window();
    if (!window || widget == window) {
        hide_ring();
        return;
    }
    if (!ring_ || ring_->parentWidget() != window) {
        delete ring_.data();
        ring_ = new RingWidget(color_, window);
    }
    target_ = widget;
    place();
    ring_->show();
    ring_->raise();
}

void FocusRing::place()
{
    if (!ring_ || !target_) {
        return;
    }
    const QRect inside(target_->mapTo(ring_->parentWidget(), QPoint(0, 0)), target_->size());
    // Just outside the control, so its own text and frame stay as they are.
    ring_->setGeometry(inside.adjusted(-RING_WIDTH, -RING_WIDTH, RING_WIDTH, RING_WIDTH));
}

void FocusRing::hide_ring()
{
    target_ = nullptr;
    if (ring_) {
        ring_->hide();
    }
}

}  // namespace lapwire::ui

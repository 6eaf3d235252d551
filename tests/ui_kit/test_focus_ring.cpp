// The keyboard focus ring: around a control reached by Tab, gone after a mouse click, and Enter
// on a focused push button presses it.
#include "ui_kit/focus_ring.h"
#include "ui_kit/palette.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace lapwire::ui;

namespace {

// A window of four controls in Tab order, with the ring watching.
struct Window {
    // Declaration order matters here: the palette has to exist before the ring is built from it,
    // and the ring is built before the widgets and destroyed after them. The four controls are
    // children of `window`, which deletes them, so the raw pointers own nothing. The order in
    // which they are created is also their Tab order.
    Palette colors;
    FocusRing focus_ring{colors};
    QWidget window;
    QPushButton* first = new QPushButton(QStringLiteral("First"), &window);
    QCheckBox* box = new QCheckBox(QStringLiteral("Box"), &window);
    QLineEdit* field = new QLineEdit(&window);
    QPushButton* last = new QPushButton(QStringLiteral("Last"), &window);

    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        // The margin leaves room for the ring, which reaches 2 pixels beyond a control.
        layout->setContentsMargins(20, 20, 20, 20);
        // The casts give the braced list a single element type, without which it can't be deduced.
        for (QWidget* control : {static_cast<QWidget*>(first), static_cast<QWidget*>(box), static_cast<QWidget*>(field),
                                 static_cast<QWidget*>(last)}) {
            layout->addWidget(control);
        }
        window.resize(300, 260);
    }

    bool show()
    {
        window.show();
        window.activateWindow();
        // Focus is only given out in an active window, so the tests wait for that. The result is
        // false if it doesn't happen in time.
        return QTest::qWaitForWindowActive(&window);
    }

    QWidget* focused() const { return QApplication::focusWidget(); }
};

}  // namespace

class TestFocusRing final : public QObject {
    Q_OBJECT

private slots:
    void tab_rings_each_control_in_turn_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("control");  // 0 first, 1 box, 2 field, 3 last
        QTest::newRow("one Tab") << 1 << 1;
        QTest::newRow("two Tabs") << 2 << 2;
        QTest::newRow("three Tabs") << 3 << 3;
        QTest::newRow("four Tabs: round to the first") << 4 << 0;
    }

    void tab_rings_each_control_in_turn()
    {
        QFETCH(int, tabs);
        QFETCH(int, control);
        Window w;
        QVERIFY(w.show());
        // Focus set by the program, not by Tab, must not bring the ring; the check below relies on
        // that as its starting state.
        w.first->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(w.first->hasFocus());
        QVERIFY(!w.focus_ring.ringed());
        for (int i = 0; i < tabs; ++i) {
            // Looked up anew each round, because every Tab moves the focus and the next key has to
            // go to the new control.
            QTest::keyClick(w.focused(), Qt::Key_Tab);
        }
        // The order must match the numbers in the "control" column.
        const QList<QWidget*> controls = {w.first, w.box, w.field, w.last};
        QWidget* expected = controls.at(control);
        QTRY_VERIFY(expected->hasFocus());
        QCOMPARE(w.focus_ring.ringed(), expected);
        QWidget* ring = w.focus_ring.ring();
        QVERIFY(ring && ring->isVisible());
        // Just around the control, in the accent colour.
        const QRect around = expected->geometry().adjusted(-2, -2, 2, 2);
        // Both rectangles are in the window's coordinates. A control at (20, 20) sized 100x30
        // expects a ring at (18, 18) sized 104x34.
        QCOMPARE(ring->geometry(), around);
        const QImage shot = w.window.grab().toImage();
        QCOMPARE(shot.pixelColor(around.topLeft()), QColor(w.colors.accent));
        // bottom() is the last row inside the rectangle, so this samples the ring's lower edge and
        // not the pixel below it.
        QCOMPARE(shot.pixelColor(around.center().x(), around.bottom()), QColor(w.colors.accent));
    }

    void shift_tab_rings_the_control_before()
    {
        Window w;
        QVERIFY(w.show());
        w.field->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(w.field->hasFocus());
        // Qt reports Shift+Tab as Key_Backtab, so that is the key sent.
        QTest::keyClick(w.field, Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(w.box->hasFocus());
        QCOMPARE(w.focus_ring.ringed(), static_cast<QWidget*>(w.box));
    }

    void mouse_click_shows_no_ring()
    {
        Window w;
        QVERIFY(w.show());
        // Clicked: focused, but no ring.
        QTest::mouseClick(w.field, Qt::LeftButton);
        QTRY_VERIFY(w.field->hasFocus());
        QVERIFY(!w.focus_ring.ringed());
        // Tab brings the ring; a click on the ringed control takes it away, focus stays.
        QTest::keyClick(w.field, Qt::Key_Tab);
        QTRY_VERIFY(w.last->hasFocus());
        QCOMPARE(w.focus_ring.ringed(), static_cast<QWidget*>(w.last));
        // Press and release are sent apart to show that the press alone already removes the ring.
        QTest::mousePress(w.last, Qt::LeftButton);
        QVERIFY(!w.focus_ring.ringed());
        // The ring's widget still exists after the click; it is hidden, not deleted.
        QVERIFY(w.focus_ring.ring()->isHidden());
        QTest::mouseRelease(w.last, Qt::LeftButton);
        QVERIFY(w.last->hasFocus());
        // Tab again, then a click elsewhere.
        QTest::keyClick(w.last, Qt::Key_Tab);
        QTRY_VERIFY(w.first->hasFocus());
        QCOMPARE(w.focus_ring.ringed(), static_cast<QWidget*>(w.first));
        QTest::mouseClick(w.field, Qt::LeftButton);
        QTRY_VERIFY(w.field->hasFocus());
        QVERIFY(!w.focus_ring.ringed());
    }

    void enter_presses_the_focused_button_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter);
    }

    void enter_presses_the_focused_button()
    {
        QFETCH(int, key);
        Window w;
        QVERIFY(w.show());
        QSignalSpy first(w.first, &QPushButton::clicked);
        QSignalSpy last(w.last, &QPushButton::clicked);
        w.field->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(w.field->hasFocus());
        QTest::keyClick(w.field, Qt::Key_Tab);
        QTRY_VERIFY(w.last->hasFocus());
        QTest::keyClick(w.last, static_cast<Qt::Key>(key));
        // Exactly one click: a press handled both by the ring and by the button itself would count
        // two.
        QCOMPARE(last.count(), 1);
        QCOMPARE(first.count(), 0);
        // Enter in the text field presses no button.
        w.field->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(w.field->hasFocus());
        QTest::keyClick(w.field, Qt::Key_Return);
        // The spies keep their totals, so the count stays at 1 from the key press above.
        QCOMPARE(last.count(), 1);
        QCOMPARE(first.count(), 0);
    }

    void after_the_ring_is_gone_nothing_is_watched()
    {
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("B"), &window);
        QSignalSpy clicked(button, &QPushButton::clicked);
        {
            // The ring lives only inside this block and is destroyed before the window is shown.
            FocusRing ring{Palette()};
        }
        window.show();
        button->setFocus();
        // A push button outside a dialog doesn't take Return as a press by itself, so a click here
        // could only come from key handling the ring left behind.
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(clicked.count(), 0);
    }
};

QTEST_MAIN(TestFocusRing)
#include "test_focus_ring.moc"

// Which server a click on the tray icon's message opens: the server of the message on screen, and
// none once that message's time is up or it was clicked.
#include "ui_kit/tray_message_target.h"

#include <QtTest>

#include <optional>
#include <vector>

using namespace lapwire::ui;
using namespace std::chrono_literals;

namespace {
// One step: a message shown, or a click, so many milliseconds after the start.
struct Step final {
    int at_ms;
    QString shown;  // the address key of a message shown; empty: a click
};
}  // namespace

Q_DECLARE_METATYPE(std::vector<Step>)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestTrayMessageTarget final : public QObject {
    Q_OBJECT

private slots:
    void click_opens_the_message_on_screen_data()
    {
        QTest::addColumn<std::vector<Step>>("steps");
        QTest::addColumn<std::optional<QString>>("opened");  // by the last click
        const QString a = QStringLiteral("203.0.113.5:27015");
        const QString b = QStringLiteral("198.51.100.7:27016");
        QTest::newRow("the one message, clicked at once") << std::vector<Step>{{0, a}, {100, {}}} << std::optional(a);
        QTest::newRow("the second message replaced the first")
            << std::vector<Step>{{0, a}, {2000, b}, {2500, {}}} << std::optional(b);
        QTest::newRow("clicked just before its time is up") << std::vector<Step>{{0, a}, {9999, {}}} << std::optional(a);
        QTest::newRow("the second's own time counts")
            << std::vector<Step>{{0, a}, {8000, b}, {15000, {}}} << std::optional(b);
        QTest::newRow("its time is up: an old message in the notification centre")
            << std::vector<Step>{{0, a}, {10000, {}}} << std::optional<QString>();
        QTest::newRow("the first message, clicked after the second's time")
            << std::vector<Step>{{0, a}, {1000, b}, {30000, {}}} << std::optional<QString>();
        QTest::newRow("clicked twice: the second click is on no message")
            << std::vector<Step>{{0, a}, {100, {}}, {200, {}}} << std::optional<QString>();
        QTest::newRow("no message shown yet") << std::vector<Step>{{100, {}}} << std::optional<QString>();
    }

    void click_opens_the_message_on_screen()
    {
        QFETCH(std::vector<Step>, steps);
        QFETCH(std::optional<QString>, opened);
        TrayMessageTarget target;
        const TrayMessageTarget::Clock::time_point start = TrayMessageTarget::Clock::now();
        std::optional<QString> last;
        for (const Step& step : steps) {
            const auto at = start + std::chrono::milliseconds(step.at_ms);
            if (step.shown.isEmpty()) {
                last = target.clicked(at);
            } else {
                target.shown(step.shown, at);
            }
        }
        QCOMPARE(last, opened);
    }
};

QTEST_GUILESS_MAIN(TestTrayMessageTarget)
#include "test_tray_message_target.moc"

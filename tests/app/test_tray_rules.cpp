// The rules of running in the tray, on the offscreen platform with the tray's presence given by
// the test: what closing the window does, the two tray boxes of the Settings window and what
// their Apply does, with the entry that starts Lapwire with the computer recorded instead of made.
#include "app/tray_link.h"
#include "support/test_app.h"
#include "ui_kit/tray_icon.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <optional>
#include <vector>

using namespace lapwire::app;
using namespace lapwire::core;

namespace {

// Reads what was written to disk, not what the application holds in memory. A file that is absent
// or cannot be parsed gives an empty object, so the callers see absent keys rather than an error.
QJsonObject read_settings(const TestApp& w)
{
    QFile file(w.user_dir() + QStringLiteral("/settings.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Finds a widget of the dialog by object name. The result is null without a window, and also when
// the name exists on a widget of another type.
template <typename T> T* child(QDialog* window, const char* name)
{
    return window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

// There is no simulator in these tests, and they look at settings and windows rather than servers,
// so each application here is made with the first load kept away.
TestApp::Options options_with(const QByteArray& settings)
{
    TestApp::Options options;
    options.settings = settings;
    options.keep_first_load_away = true;
    return options;
}

}  // namespace

class TestTrayRules final : public QObject {
    Q_OBJECT

private slots:
    void closing_the_window_data();
    void closing_the_window();
    void applying_keep_in_tray_changes_the_rule_at_once();
    void window_started_in_the_background_closes_for_good_with_keep_off();
    void tray_link_says_when_no_tray_came_data();
    void tray_link_says_when_no_tray_came();
    void keep_box_without_a_tray_is_disabled_and_says_why();
    void keep_box_with_live_updates_off_says_nothing_is_watched();
    void tray_boxes_are_saved_data();
    void tray_boxes_are_saved();
    void autostart_that_fails_is_worded_and_left_as_it_was_data();
    void autostart_that_fails_is_worded_and_left_as_it_was();
};

void TestTrayRules::closing_the_window_data()
{
    QTest::addColumn<bool>("keep_in_tray");
    QTest::addColumn<bool>("tray");
    // The expected value is true only when both others are; the four rows go through each
    // combination.
    QTest::addColumn<bool>("hidden_and_running");
    QTest::newRow("keep off, tray") << false << true << false;
    QTest::newRow("keep off, no tray") << false << false << false;
    QTest::newRow("keep on, tray") << true << true << true;
    // Nothing to come back from: closing ends Lapwire whatever the file says.
    QTest::newRow("keep on, no tray") << true << false << false;
}

void TestTrayRules::closing_the_window()
{
    QFETCH(bool, keep_in_tray);
    QFETCH(bool, tray);
    QFETCH(bool, hidden_and_running);
    TestApp w(options_with(keep_in_tray ? R"({"keep_in_tray": true})" : R"({"keep_in_tray": false})"));
    // Replaces the question to the desktop with the row's answer, so that the result does not
    // depend on where the test runs. It is set before the window is shown and closed, as the rule
    // is worked out from it.
    w.app->window().set_tray_available([tray] { return tray; });
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    QCOMPARE(w.app->window().keeps_running_hidden(), hidden_and_running);
    // Running on means the event loop does not end with the last window.
    QCOMPARE(QApplication::quitOnLastWindowClosed(), !hidden_and_running);

    // close() returns whether the close was accepted. The window is out of sight in both cases, so
    // this return value is what tells hiding from closing.
    const bool closed = w.root.close();
    QVERIFY(!w.root.isVisible());
    // A hidden window was not closed: the close was refused and the window merely hidden.
    QCOMPARE(closed, !hidden_and_running);
}

void TestTrayRules::applying_keep_in_tray_changes_the_rule_at_once()
{
    TestApp w(options_with({}));
    w.app->window().set_tray_available([] { return true; });
    // No settings are given, so this also checks that keeping in the tray is off by default. The
    // flag belongs to the whole QApplication, not to one TestApp.
    QVERIFY(QApplication::quitOnLastWindowClosed());
    // A copy of the current settings with one value changed: apply_settings() takes the full set.
    SettingsValues values = w.app->core().settings();
    values.keep_in_tray = true;
    w.app->apply_settings(values);
    // Checked right after applying, with no event loop and no window opened in between: the rule
    // has to change within the call.
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    QVERIFY(w.app->window().keeps_running_hidden());
    values.keep_in_tray = false;
    w.app->apply_settings(values);
    QVERIFY(QApplication::quitOnLastWindowClosed());
}

void TestTrayRules::window_started_in_the_background_closes_for_good_with_keep_off()
{
    TestApp w(options_with({}));
    w.app->window().set_tray_available([] { return true; });
    // As a start with --background leaves it: only the tray holds the program while hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    w.app->window().bring_to_front();
    QVERIFY(w.root.close());
    // Without the flag back at true, the program would run on after its last window was closed,
    // although keeping it in the tray is off.
    QVERIFY(QApplication::quitOnLastWindowClosed());
}

void TestTrayRules::tray_link_says_when_no_tray_came_data()
{
    QTest::addColumn<int>("tray_after_looks");  // -1: never
    QTest::addColumn<bool>("missing");
    // The number is the index of the first look that succeeds, counted from 0. So 0 is the look at
    // the start and 5 the last of the five further ones.
    QTest::newRow("there at once") << 0 << false;
    QTest::newRow("the panel comes up later") << 3 << false;
    QTest::newRow("at the last look") << 5 << false;
    QTest::newRow("never") << -1 << true;
}

// At login the desktop's panel may come up after Lapwire: the link looks for the tray five more
// times and says when it never came, so that a window started in the background can show itself.
void TestTrayRules::tray_link_says_when_no_tray_came()
{
    QFETCH(int, tray_after_looks);
    QFETCH(bool, missing);
    TestApp w(options_with({}));
    lapwire::ui::TrayIcon tray;
    int looks = 0;
    TrayLink link(w.app->core(), w.app->window(), tray, [&looks, tray_after_looks] {
        // Counts the looks and answers by their index. With 3, looks 0, 1 and 2 find nothing and
        // look 3 finds the tray, which makes four looks. With -1 the first condition keeps the
        // answer at false.
        const int look = looks++;
        return tray_after_looks >= 0 && look >= tray_after_looks;
    });
    QSignalSpy said(&link, &TrayLink::tray_missing);
    // Set before the event loop runs, so it holds for the retries: five of them take about 50 ms,
    // well within the wait below.
    link.set_tray_retry_interval(std::chrono::milliseconds(10));
    // A fixed wait rather than a polled condition, since the test also has to see that no further
    // look and no second signal follow.
    QTest::qWait(300);
    QCOMPARE(said.count(), missing ? 1 : 0);
    // Never found: the first look and five more make 6. Found at index 3: 3 + 1 = 4, so looking
    // must stop at the first success.
    QCOMPARE(looks, tray_after_looks < 0 ? 6 : tray_after_looks + 1);
}

void TestTrayRules::keep_box_without_a_tray_is_disabled_and_says_why()
{
    // Live updates are on, so that the tool tip can speak only of the absent tray and not of
    // nothing being watched. German shows that the texts are translated.
    TestApp w(options_with(R"({"language": "de", "live_updates": true})"));
    w.app->window().set_tray_available([] { return false; });
    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    auto* keep = child<QCheckBox>(window, "keep_in_tray_cb");
    QVERIFY(keep);
    QVERIFY(!keep->isEnabled());
    QCOMPARE(keep->text(), translate(QStringLiteral("de"), QStringLiteral("keep_in_tray_no_tray")));
    QCOMPARE(keep->toolTip(), translate(QStringLiteral("de"), QStringLiteral("tray_unavailable")));
    // Starting with the computer works without a tray: the window then shows.
    QVERIFY(child<QCheckBox>(window, "start_with_computer_cb")->isEnabled());
}

void TestTrayRules::keep_box_with_live_updates_off_says_nothing_is_watched()
{
    // live_updates is not given; the tool tip expected below depends on it being off by default.
    TestApp w(options_with(R"({"language": "it"})"));
    w.app->window().set_tray_available([] { return true; });
    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    auto* keep = child<QCheckBox>(window, "keep_in_tray_cb");
    QVERIFY(keep->isEnabled());
    QCOMPARE(keep->text(), translate(QStringLiteral("it"), QStringLiteral("keep_in_tray")));
    const QString not_watched = translate(QStringLiteral("it"), QStringLiteral("tray_needs_live_updates"));
    QCOMPARE(keep->toolTip(), not_watched);
    QCOMPARE(keep->accessibleDescription(), not_watched);
    // The hint must go as soon as the box in the open dialog is ticked, before Apply.
    QTest::mouseClick(child<QCheckBox>(window, "live_updates_cb"), Qt::LeftButton);
    QCOMPARE(keep->toolTip(), QString());
}

void TestTrayRules::tray_boxes_are_saved_data()
{
    QTest::addColumn<bool>("click_keep");
    QTest::addColumn<bool>("click_start");
    QTest::newRow("neither") << false << false;
    QTest::newRow("keep") << true << false;
    QTest::newRow("start") << false << true;
    QTest::newRow("both") << true << true;
}

void TestTrayRules::tray_boxes_are_saved()
{
    QFETCH(bool, click_keep);
    QFETCH(bool, click_start);
    TestApp w(options_with(R"({"language": "en"})"));
    std::vector<bool> asked;
    w.app->window().set_tray_available([] { return true; });
    // Records each request to turn the system's entry on or off, in order, and reports success
    // with an empty optional. It is in place before Apply, so the test does not touch the real
    // system.
    w.app->window().set_autostart([&asked](bool on) -> std::optional<lapwire::autostart::Failure> {
        asked.push_back(on);
        return std::nullopt;
    });
    w.app->open_settings();
    QDialog* window = w.app->settings_window();
    auto* keep = child<QCheckBox>(window, "keep_in_tray_cb");
    auto* start = child<QCheckBox>(window, "start_with_computer_cb");
    // Both off by default.
    QVERIFY(!keep->isChecked());
    QVERIFY(!start->isChecked());
    if (click_keep) {
        QTest::mouseClick(keep, Qt::LeftButton);
    }
    if (click_start) {
        QTest::mouseClick(start, Qt::LeftButton);
    }
    QTest::mouseClick(child<QPushButton>(window, "apply_btn"), Qt::LeftButton);
    // Apply has done its work when the dialog is gone; the file is read only after that.
    QTRY_VERIFY(!w.app->settings_window());

    const QJsonObject saved = read_settings(w);
    // The default for an absent key is the opposite of what is expected, so a key that was not
    // written fails the test instead of passing by chance.
    QCOMPARE(saved.value(QStringLiteral("keep_in_tray")).toBool(!click_keep), click_keep);
    QCOMPARE(saved.value(QStringLiteral("start_with_computer")).toBool(!click_start), click_start);
    QCOMPARE(w.app->core().settings().keep_in_tray, click_keep);
    // The system's entry is made only when the choice changed.
    QCOMPARE(asked, click_start ? std::vector<bool>{true} : std::vector<bool>{});
    QVERIFY(w.log->entries.isEmpty());

    // Opened again, the boxes show the choices; turned off, the entry goes.
    w.app->open_settings();
    // The first dialog is gone, and the pointers to it and its boxes with it, so the window and
    // the boxes are looked up again.
    window = w.app->settings_window();
    QCOMPARE(child<QCheckBox>(window, "keep_in_tray_cb")->isChecked(), click_keep);
    QCOMPARE(child<QCheckBox>(window, "start_with_computer_cb")->isChecked(), click_start);
    if (click_start) {
        QTest::mouseClick(child<QCheckBox>(window, "start_with_computer_cb"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(window, "apply_btn"), Qt::LeftButton);
        QTRY_VERIFY(!w.app->settings_window());
        // The second request is the removal; the first is still in the record.
        QCOMPARE(asked, (std::vector<bool>{true, false}));
        QCOMPARE(read_settings(w).value(QStringLiteral("start_with_computer")).toBool(true), false);
    }
}

void TestTrayRules::autostart_that_fails_is_worded_and_left_as_it_was_data()
{
    QTest::addColumn<bool>("was_on");
    QTest::addColumn<QString>("text_key");
    QTest::newRow("turning on") << false << QStringLiteral("autostart_not_set");
    QTest::newRow("turning off") << true << QStringLiteral("autostart_not_removed");
}

void TestTrayRules::autostart_that_fails_is_worded_and_left_as_it_was()
{
    QFETCH(bool, was_on);
    QFETCH(QString, text_key);
    TestApp w(options_with(was_on ? R"({"language": "fr", "start_with_computer": true})" : R"({"language": "fr"})"));
    // Fails in both directions. The kind follows the direction asked for and decides which of the
    // two texts is expected.
    w.app->window().set_autostart([](bool on) -> std::optional<lapwire::autostart::Failure> {
        return lapwire::autostart::Failure{on ? lapwire::autostart::Failure::Kind::not_set
                                              : lapwire::autostart::Failure::Kind::not_removed,
                                           QStringLiteral("disk says no")};
    });
    SettingsValues values = w.app->core().settings();
    // The value has to differ from the saved one, or the entry would not be touched and nothing
    // could fail. vr_mode is changed along with it to show that the failure does not hold back the
    // other choices.
    values.start_with_computer = !was_on;
    values.vr_mode = true;
    w.app->apply_settings(values);
    QCOMPARE(w.log->entries.size(), 1);
    QCOMPARE(w.log->entries.front().kind, QStringLiteral("error"));
    // The failure's own words fill the place in the translated sentence, so the person sees the
    // reason too.
    QCOMPARE(w.log->entries.front().text,
             translate(QStringLiteral("fr"), text_key).arg(QStringLiteral("disk says no")));
    // The setting keeps saying what the system does; the other choices are taken.
    QCOMPARE(w.app->core().settings().start_with_computer, was_on);
    QCOMPARE(w.app->core().settings().vr_mode, true);
    // The file has to agree with memory: a start that read the refused choice from disk would show
    // a state the system does not have.
    QCOMPARE(read_settings(w).value(QStringLiteral("start_with_computer")).toBool(!was_on), was_on);
}

QTEST_MAIN(TestTrayRules)
#include "test_tray_rules.moc"

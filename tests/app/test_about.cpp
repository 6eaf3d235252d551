// The About window: its lines, its links, the year from the clock, and closing.
#include "support/test_app.h"
#include "support/url_recorder.h"

#include "app/about_window.h"

#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QtTest>

using namespace lapwire::app;

// Opens the About window of a TestApp and checks its texts, links, year and size from the outside.
// Each test builds its own TestApp, calls open_about() and reads the widgets back by type or
// object name, so no window is shared between tests. The date comes from the function given to
// set_today(), which has to be installed before the window is opened because the year is read at
// that point. Closing takes effect later, so tests that need the window gone wait until
// about_window() is null.
class TestAbout final : public QObject {
    Q_OBJECT

private slots:
    void shows_name_version_licence_and_site();
    void year_follows_the_clock_data();
    void year_follows_the_clock();
    void links_open_in_the_browser();
    void close_ends_the_window();
    void no_text_is_cut_off();
};

namespace {
// Follows the order of findChildren(), which visits children in the order of their parent's child
// list. Adding widgets to the window in another order therefore changes the result, even if the
// layout looks the same.
QStringList texts_of(QDialog* window)
{
    QStringList texts;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            texts << label->text();
        } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
            texts << button->text();
        }
    }
    return texts;
}
}  // namespace

void TestAbout::shows_name_version_licence_and_site()
{
    // The same texts in every language.
    for (const char* language : {"en", "de"}) {
        TestApp w(QByteArray(R"({"language": ")") + language + R"("})");
        // Fixes the year that the ownership line shows, so the expected list can be written out in
        // full.
        w.app->set_today([] { return QDate(2026, 12, 15); });
        w.app->open_about();
        QDialog* window = w.app->about_window();
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Info"));
        QCOMPARE(window->size(), QSize(450, 350));
        QVERIFY(window->isModal());
        QCOMPARE(texts_of(window),
                 (QStringList{QStringLiteral("Lapwire"), QStringLiteral("v1.1.0"), QStringLiteral("© 2026 Orvanti"),
                              QStringLiteral("MIT License"), QStringLiteral("https://opensource.org/license/mit"),
                              QStringLiteral("Website:"), QStringLiteral("orvanti.com"), QStringLiteral("Close")}));
        for (auto* button : window->findChildren<QPushButton*>()) {
            QCOMPARE(button->accessibleName(), button->text());
            QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        }
        window->close();
    }
}

void TestAbout::year_follows_the_clock_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("second");
    // The dates are one day apart but the years differ: the line must change from 2026 to 2027.
    QTest::newRow("new year between two openings") << QDate(2026, 12, 31) << QDate(2027, 1, 1);
    QTest::newRow("far future") << QDate(2031, 6, 1) << QDate(2099, 2, 28);
}

void TestAbout::year_follows_the_clock()
{
    QFETCH(QDate, first);
    QFETCH(QDate, second);
    TestApp w;
    QDate now = first;
    // The lambda holds a reference, so assigning to now later changes the date the application
    // sees without installing a new function.
    w.app->set_today([&now] { return now; });
    // Looks the label up again on each call, because the second opening has a window of its own.
    const auto ownership = [&w] {
        return w.app->about_window()->findChild<QLabel*>(QStringLiteral("ownership_line"))->text();
    };
    w.app->open_about();
    QCOMPARE(ownership(), QStringLiteral("© %1 Orvanti").arg(first.year()));
    w.app->about_window()->close();
    QTRY_VERIFY(!w.app->about_window());
    // No restart: the next opening reads the clock again.
    now = second;
    w.app->open_about();
    QCOMPARE(ownership(), QStringLiteral("© %1 Orvanti").arg(second.year()));
}

void TestAbout::links_open_in_the_browser()
{
    UrlRecorder browser;
    // While this is set, https links go to the recorder's open slot and no browser starts.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
    TestApp w;
    w.app->open_about();
    QDialog* window = w.app->about_window();
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("license_link")), Qt::LeftButton);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("website_link")), Qt::LeftButton);
    // The handler belongs to the whole process. It is removed before the comparison, since a
    // failing QCOMPARE leaves the function at once.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QCOMPARE(browser.opened,
             (QList<QUrl>{QUrl(QString::fromLatin1(LICENSE_URL)), QUrl(QStringLiteral("https://orvanti.com"))}));
}

void TestAbout::close_ends_the_window()
{
    TestApp w;
    w.app->open_about();
    QVERIFY(w.app->about_window());
    QTest::mouseClick(w.app->about_window()->findChild<QPushButton*>(QStringLiteral("close_btn")), Qt::LeftButton);
    QTRY_VERIFY(!w.app->about_window());
}

void TestAbout::no_text_is_cut_off()
{
    TestApp w;
    w.app->set_today([] { return QDate(2088, 8, 8); });
    w.app->open_about();
    QDialog* window = w.app->about_window();
    // Sizes and positions are final only once the window has been shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const QString what = widget->property("text").toString();
        QVERIFY2(widget->width() >= widget->sizeHint().width(), qPrintable(what + QStringLiteral(" too narrow")));
        QVERIFY2(widget->height() >= widget->sizeHint().height(), qPrintable(what + QStringLiteral(" too low")));
        // mapTo() turns the widget's corner into window coordinates, so nested widgets are
        // measured against the same rectangle as direct children.
        QVERIFY2(window->rect().contains(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())),
                 qPrintable(what + QStringLiteral(" outside the window")));
    }
}

QTEST_MAIN(TestAbout)
#include "test_about.moc"

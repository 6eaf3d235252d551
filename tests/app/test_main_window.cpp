// The main window: fixed size, title, header bar fall-backs, and a name for every control.
#include "app/server_browser.h"
#include "support/test_app.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {
using Window = TestApp;
}  // namespace

class TestMainWindow final : public QObject {
    Q_OBJECT

private slots:
    void window_is_fixed_size_and_titled();
    void title_is_the_same_in_every_language_data();
    void title_is_the_same_in_every_language();
    void header_uses_text_buttons_without_images();
    void every_control_has_an_accessible_name();
    void panels_stand_side_by_side();
    void first_load_starts_half_a_second_after_start();
};

void TestMainWindow::window_is_fixed_size_and_titled()
{
    Window w;
    QCOMPARE(w.root.minimumSize(), QSize(1100, 750));
    QCOMPARE(w.root.maximumSize(), QSize(1100, 750));
    QCOMPARE(w.root.windowTitle(), QStringLiteral("Lapwire - Orvanti"));
    QCOMPARE(w.root.palette().color(QPalette::Window), QColor(QStringLiteral("#0a0a0a")));
}

void TestMainWindow::title_is_the_same_in_every_language_data()
{
    QTest::addColumn<QByteArray>("settings");
    for (const char* language : {"en", "de", "fr", "es", "it", "xx"}) {
        QTest::newRow(language) << QByteArray(R"({"language": ")") + language + R"("})";
    }
}

void TestMainWindow::title_is_the_same_in_every_language()
{
    QFETCH(QByteArray, settings);
    Window w(settings);
    QCOMPARE(w.root.windowTitle(), QStringLiteral("Lapwire - Orvanti"));
}

void TestMainWindow::header_uses_text_buttons_without_images()
{
    Window w;
    QVERIFY(w.app->header_label == nullptr);
    QCOMPARE(w.app->info_btn->text(), QStringLiteral("ℹ️"));
    QCOMPARE(w.app->settings_btn->text(), QStringLiteral("⚙"));
    QVERIFY(w.app->info_btn->icon().isNull());
    QCOMPARE(w.app->info_btn->cursor().shape(), Qt::PointingHandCursor);
    // The settings button stands left of the info button.
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    QVERIFY(w.app->settings_btn->mapTo(&w.root, QPoint()).x() < w.app->info_btn->mapTo(&w.root, QPoint()).x());
}

void TestMainWindow::every_control_has_an_accessible_name()
{
    Window w;
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    const auto controls = w.root.findChildren<QWidget*>();
    int checked = 0;
    for (QWidget* widget : controls) {
        const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                             qobject_cast<QTreeWidget*>(widget);
        if (!control) {
            continue;
        }
        ++checked;
        QVERIFY2(!widget->accessibleName().trimmed().isEmpty(),
                 qPrintable(QStringLiteral("%1 (%2) has no accessible name")
                                .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())));
    }
    QVERIFY(checked >= 5);
    // Buttons that show text are named by it.
    QCOMPARE(w.app->connect_btn->accessibleName(), QStringLiteral("CONNECT"));
    QCOMPARE(w.app->refresh_btn->text(), QStringLiteral(" REFRESH"));
}

void TestMainWindow::panels_stand_side_by_side()
{
    Window w;
    w.root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.root));
    const QRect left = w.app->left_container->geometry();
    const QRect right = w.app->right_container->geometry();
    QCOMPARE(left.x(), 15);
    QCOMPARE(right.x() - (left.x() + left.width()), 20);
    QVERIFY(right.width() >= 320);
    QCOMPARE(right.x() + right.width(), 1100 - 15);
}

void TestMainWindow::first_load_starts_half_a_second_after_start()
{
    Window w;
    QVERIFY(!w.app->searching);
    QCOMPARE(w.app->status_label->text(), QStringLiteral("Loading server list..."));
    QVERIFY(w.app->loading_overlay->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(!w.app->status_label->text().startsWith(QStringLiteral("Loading server list")), 5000);
}

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"

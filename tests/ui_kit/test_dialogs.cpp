// The real message boxes and prompts, driven on the offscreen platform: masked prompts show "*"
// for every typed character, texts from the network stay plain text, and a cancelled prompt is
// not an empty answer.
#include "ui_kit/dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Runs `inside` on the prompt once it is open (prompts are modal and block until closed).
void when_open(std::function<void(QWidget*)> inside)
{
    QTimer::singleShot(0, [inside = std::move(inside)] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        inside(dialog);
    });
}

}  // namespace

class TestDialogs final : public QObject {
    Q_OBJECT

private slots:
    void prompt_echo_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::addColumn<QString>("shown");
        QTest::newRow("masked: a star per character") << true << QStringLiteral("*****");
        QTest::newRow("plain: as typed") << false << QStringLiteral("pa ss");
    }

    void prompt_echo()
    {
        QFETCH(bool, masked);
        const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs();
        QString displayed;
        when_open([&displayed](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>();
            QVERIFY(field);
            QTest::keyClicks(field, QStringLiteral("pa ss"));
            displayed = field->displayText();
            QTest::keyClick(field, Qt::Key_Return);
        });
        const std::optional<QString> answer =
            dialogs->ask_text(nullptr, QStringLiteral("Password"), QStringLiteral("Password for <b>x</b>:"), QString(),
                              masked);
        QTEST(displayed, "shown");
        QCOMPARE(answer, std::optional<QString>(QStringLiteral("pa ss")));
    }

    void prompt_cancelled_is_not_an_empty_answer()
    {
        const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs();
        when_open([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        QCOMPARE(dialogs->ask_text(nullptr, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("x"), true),
                 std::optional<QString>());
        when_open([](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>();
            QVERIFY(field);
            field->clear();
            QTest::keyClick(field, Qt::Key_Return);
        });
        QCOMPARE(dialogs->ask_text(nullptr, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("x"), true),
                 std::optional<QString>(QString()));
    }

    void texts_are_plain()
    {
        const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs();
        bool checked = false;
        when_open([&checked](QWidget* dialog) {
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->text().contains(QStringLiteral("<b>"))) {
                    QCOMPARE(label->textFormat(), Qt::PlainText);
                    checked = true;
                }
            }
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        dialogs->ask_text(nullptr, QStringLiteral("T"), QStringLiteral("Server <b>bold</b>"), QString(), false);
        QVERIFY(checked);
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"

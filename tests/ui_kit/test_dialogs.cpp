// The real message boxes and prompts, driven on the offscreen platform: masked prompts show "*"
// for every typed character, texts from the network stay plain text, and a cancelled prompt is
// not an empty answer. Every box and prompt has the dark look of the program's windows, and no
// icons on its buttons even where the desktop's style hands them out.
#include "ui_kit/dialogs.h"
#include "ui_kit/palette.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace lapwire::ui;

namespace {

// Runs `inside` on the prompt once it is open (prompts are modal and block until closed).
void when_open(std::function<void(QWidget*)> inside)
{
    // The zero-delay timer fires only when an event loop runs, and here that is the loop the modal
    // call starts. So call when_open first and the blocking call right after it. The call returns
    // only once the dialog closes, so `inside` has to end by closing it.
    QTimer::singleShot(0, [inside = std::move(inside)] {
        QWidget* dialog = QApplication::activeModalWidget();
        // QVERIFY returns from this lambda alone: the failure is recorded, but the test function
        // that queued it carries on.
        QVERIFY(dialog);
        inside(dialog);
    });
}

// Whether some pixel away from the edges (where a focus frame may be) has exactly `colour`: the
// letters of a button's text.
bool has_pixel_inside(const QImage& image, const QColor& colour)
{
    // With a margin of 3, an image 24 pixels high is searched in rows 3 to 20. An image of 6
    // pixels or fewer in either direction has no inside and gives false. The match is exact, so
    // blended edge pixels of a letter don't count, but one fully covered pixel is enough.
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = 3; x < image.width() - 3; ++x) {
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}

// A desktop's style as GNOME's and KDE's platform themes make it: stock icons on a button box's
// buttons (the offscreen platform puts none there).
class IconButtonsStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        // Answers yes for every widget, whatever the platform theme says.
        if (hint == QStyle::SH_DialogButtonBox_ButtonsHaveIcons) {
            return 1;
        }
        // Other hints go on to the wrapped style, so this style differs from it in the icons
        // alone.
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

}  // namespace

class TestDialogs final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once before the other tests, so every dialog they open gets this style.
        // QApplication takes ownership of it.
        QApplication::setStyle(new IconButtonsStyle);
        // The style hands its icons out: what the boxes drop below is there to be dropped.
        QDialogButtonBox probe(QDialogButtonBox::Ok);
        QVERIFY(!probe.button(QDialogButtonBox::Ok)->icon().isNull());
    }

    void prompt_echo_data()
    {
        QTest::addColumn<bool>("masked");
        QTest::addColumn<QString>("shown");
        // The space counts as a character too: "pa ss" is five characters and gives five stars.
        QTest::newRow("masked: a star per character") << true << QStringLiteral("*****");
        QTest::newRow("plain: as typed") << false << QStringLiteral("pa ss");
    }

    void prompt_echo()
    {
        QFETCH(bool, masked);
        const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs();
        QString displayed;
        // Capturing a local by reference is fine because ask_text blocks until the callback has
        // closed the prompt.
        when_open([&displayed](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>();
            QVERIFY(field);
            QTest::keyClicks(field, QStringLiteral("pa ss"));
            // Read before Return closes the prompt. displayText() gives what is on screen, where
            // text() would give the typed characters even in a masked field.
            displayed = field->displayText();
            QTest::keyClick(field, Qt::Key_Return);
        });
        const std::optional<QString> answer = dialogs->ask_text(
            nullptr, QStringLiteral("Password"), QStringLiteral("Password for <b>x</b>:"), QString(), masked);
        QTEST(displayed, "shown");
        // Both rows expect the typed text back: masking changes the display, not the answer.
        QCOMPARE(answer, std::optional<QString>(QStringLiteral("pa ss")));
    }

    void prompt_cancelled_is_not_an_empty_answer()
    {
        const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs();
        when_open([](QWidget* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        // An empty optional means cancelled. It differs from an optional that holds an empty
        // string, which the second half of this test expects.
        QCOMPARE(dialogs->ask_text(nullptr, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("x"), true),
                 std::optional<QString>());
        when_open([](QWidget* dialog) {
            auto* field = dialog->findChild<QLineEdit*>();
            QVERIFY(field);
            // Cleared first, so that the accepted answer is empty whatever the prompt put into the
            // field.
            field->clear();
            QTest::keyClick(field, Qt::Key_Return);
        });
        QCOMPARE(dialogs->ask_text(nullptr, QStringLiteral("T"), QStringLiteral("P"), QStringLiteral("x"), true),
                 std::optional<QString>(QString()));
    }

    void dark_look_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("buttons");  // without their "&"
        QTest::addColumn<QString>("default_button");
        QTest::newRow("information") << "information" << QStringList{"OK"} << "OK";
        QTest::newRow("warning") << "warning" << QStringList{"OK"} << "OK";
        QTest::newRow("error") << "error" << QStringList{"OK"} << "OK";
        // With No as the default, pressing Enter without reading can't confirm anything.
        QTest::newRow("question: no by default") << "question" << QStringList{"Yes", "No"} << "No";
        QTest::newRow("prompt") << "prompt" << QStringList{"OK", "Cancel"} << "OK";
        QTest::newRow("masked prompt") << "masked prompt" << QStringList{"OK", "Cancel"} << "OK";
    }

    void dark_look()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, buttons);
        QFETCH(QString, default_button);
        // The same palette goes to the dialogs and into the expected colours, so the test holds
        // when the palette's values change.
        const Palette colors;
        const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs(colors);
        bool checked = false;
        when_open([&](QWidget* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Title <i>t</i>"));
            // Renders the dialog into an image; the pixel at (2, 2) lies in the corner, where the
            // background shows.
            const QImage shot = dialog->grab().toImage();
            QCOMPARE(shot.pixelColor(2, 2), QColor(colors.bg_dark));
            bool text_found = false;
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                // text() returns the string as it was set, tags included, whether or not the label
                // renders them. The format check below is what proves that the tags are not
                // interpreted. Labels without this text are skipped.
                if (label->text().contains(QStringLiteral("Text <b>x</b>"))) {
                    QCOMPARE(label->textFormat(), Qt::PlainText);
                    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(colors.text));
                    text_found = true;
                }
            }
            QVERIFY(text_found);
            QStringList shown;
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                // A hidden button is not part of what the user is offered, so it stays out of the
                // list.
                if (!button->isVisible()) {
                    continue;
                }
                // Drops the mnemonic marker, so "&Yes" compares as "Yes". text() returns a copy,
                // and the button keeps its label.
                const QString text = button->text().remove(u'&');
                shown.append(text);
                QVERIFY2(button->icon().isNull(), qPrintable(text));
                // Inside the padding, clear of the focus frame and the text.
                const QImage face = button->grab().toImage();
                const QColor fill = face.pixelColor(3, 3);
                if (button->isDefault()) {
                    QCOMPARE(text, default_button);
                    QCOMPARE(fill, QColor(colors.accent));
                    QVERIFY(has_pixel_inside(face, QColor(colors.text_black)));
                } else {
                    QCOMPARE(fill, QColor(colors.bg_light));
                    QVERIFY(has_pixel_inside(face, QColor(colors.text)));
                }
            }
            // Button order depends on the platform's layout, so both lists are sorted before
            // comparing: {"Yes", "No"} becomes {"No", "Yes"}. A missing, extra or doubled button
            // still fails.
            shown.sort();
            QStringList expected = buttons;
            expected.sort();
            QCOMPARE(shown, expected);
            // Only the prompts have a text field; for the message boxes this block is skipped.
            // What is typed here never becomes an answer, because Escape follows.
            if (QLineEdit* field = dialog->findChild<QLineEdit*>()) {
                QTest::keyClicks(field, QStringLiteral("ab"));
                QCOMPARE(field->displayText(),
                         kind == QStringLiteral("masked prompt") ? QStringLiteral("**") : QStringLiteral("ab"));
            }
            // Reached only when every check above has passed, since a failed one leaves the lambda
            // early.
            checked = true;
            // Escape closes every kind of dialog: the question then answers no, and a prompt gives
            // an empty optional.
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        const QString title = QStringLiteral("Title <i>t</i>");
        const QString text = QStringLiteral("Text <b>x</b>");
        // The last branch takes both prompt kinds, and any new kind added to the rows without a
        // branch of its own would land there too.
        if (kind == QStringLiteral("information")) {
            dialogs->information(nullptr, title, text);
        } else if (kind == QStringLiteral("warning")) {
            dialogs->warning(nullptr, title, text);
        } else if (kind == QStringLiteral("error")) {
            dialogs->error(nullptr, title, text);
        } else if (kind == QStringLiteral("question")) {
            QVERIFY(!dialogs->question(nullptr, title, text));
        } else {
            QCOMPARE(dialogs->ask_text(nullptr, title, text, QString(), kind == QStringLiteral("masked prompt")),
                     std::optional<QString>());
        }
        // Catches a callback that never ran or stopped at a failed check.
        QVERIFY(checked);
    }

    void texts_are_plain()
    {
        const std::unique_ptr<Dialogs> dialogs = make_qt_dialogs();
        bool checked = false;
        when_open([&checked](QWidget* dialog) {
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->text().contains(QStringLiteral("<b>"))) {
                    QCOMPARE(label->textFormat(), Qt::PlainText);
                    // Set only when a label with the tags was found; without the flag, a prompt
                    // showing no such label would pass.
                    checked = true;
                }
            }
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        dialogs->ask_text(nullptr, QStringLiteral("T"), QStringLiteral("Server <b>bold</b>"), QString(), false);
        QVERIFY(checked);
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"

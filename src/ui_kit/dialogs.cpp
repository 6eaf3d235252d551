/*
 * Puts modal Qt message boxes and a text prompt behind the Dialogs interface, and builds the join
 * password question on top of that interface. Each call creates its dialog on the stack, sets it
 * up, styles it with the stored palette and blocks in exec() until the user closes it, so no
 * dialog state carries over to the next call. The password question goes through the Dialogs it is
 * given, so it works with any implementation.
 */
#include "ui_kit/dialogs.h"

#include "core/server_address.h"
#include "ui_kit/theme.h"

#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace lapwire::ui {

namespace {

class QtDialogs final : public Dialogs {
public:
    explicit QtDialogs(const Palette& colors) : colors_(colors) {}

    void information(QWidget* parent, const QString& title, const QString& text) override
    {
        show(parent, QMessageBox::Information, title, text);
    }
    void warning(QWidget* parent, const QString& title, const QString& text) override
    {
        show(parent, QMessageBox::Warning, title, text);
    }
    void error(QWidget* parent, const QString& title, const QString& text) override
    {
        show(parent, QMessageBox::Critical, title, text);
    }
    bool question(QWidget* parent, const QString& title, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
        box.setTextFormat(Qt::PlainText);
        // Enter pressed without choosing a button answers No, so agreeing takes a deliberate
        // choice.
        box.setDefaultButton(QMessageBox::No);
        apply_dark_dialog_look(&box, colors_);
        // Closing the box without a button, as with Escape, also counts as No.
        return box.exec() == QMessageBox::Yes;
    }
    std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& prompt,
                                    const QString& initial, bool masked) override
    {
        QInputDialog dialog(parent);
        dialog.setWindowTitle(title);
        dialog.setLabelText(prompt);
        dialog.setTextValue(initial);
        dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
        dialog.setInputMethodHints(masked ? Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText
                                          : Qt::ImhNone);
        // The prompt may hold a server name from the network: never interpret it as markup.
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            label->setTextFormat(Qt::PlainText);
        }
        if (masked) {
            // Every typed character shows as "*" (code 42), not as the platform's bullet.
            for (QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
                field->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
            }
        }
        apply_dark_dialog_look(&dialog, colors_);
        if (dialog.exec() != QDialog::Accepted) {
            return std::nullopt;
        }
        // Accepting an empty field returns an empty string, which callers can tell from the
        // nullopt of a cancel.
        return dialog.textValue();
    }

private:
    void show(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text)
    {
        QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
        // The default, Qt::AutoText, would render a text such as "<b>x</b>" in bold instead of
        // showing it as written.
        box.setTextFormat(Qt::PlainText);
        apply_dark_dialog_look(&box, colors_);
        box.exec();
    }

    // A copy, because the palette passed in may be a temporary, as the default argument of
    // make_qt_dialogs is.
    Palette colors_;
};

}  // namespace

std::unique_ptr<Dialogs> make_qt_dialogs(const Palette& colors)
{
    return std::make_unique<QtDialogs>(colors);
}

std::optional<QString> ask_join_password(Dialogs& dialogs, QWidget* parent, const core::Translate& t,
                                         const QString& title, const QString& server_name, core::JoinForm form,
                                         core::PasswordNeed need)
{
    std::optional<QString> answer =
        dialogs.ask_text(parent, title, join_password_prompt(t, server_name, need), QString(), true);
    // A cancelled prompt skips the check and gives no warning. An empty answer is still checked.
    if (answer) {
        if (const core::PasswordProblem problem = core::join_password_problem(*answer, form);
            problem != core::PasswordProblem::none) {
            dialogs.warning(parent, title, t(core::join_password_problem_text_key(problem)));
            // The user has already been told why and is not asked again here; the caller sees the
            // same result as for a cancel.
            return std::nullopt;
        }
    }
    return answer;
}

}  // namespace lapwire::ui

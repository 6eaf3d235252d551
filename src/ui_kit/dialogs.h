#pragma once

#include "core/server_address.h"
#include "core/texts.h"
#include "ui_kit/palette.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace lapwire::ui {

// Message boxes and text prompts. The program asks through this interface so that tests can
// answer and record them without blocking on a modal dialog.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    // Yes/no question; true for yes.
    virtual bool question(QWidget* parent, const QString& title, const QString& text) = 0;
    // One-line text input; nothing when cancelled, which is not the same as an empty answer.
    // `masked` shows every typed character as "*".
    virtual std::optional<QString> ask_text(QWidget* parent, const QString& title, const QString& prompt,
                                            const QString& initial, bool masked) = 0;
};

// Real modal dialogs in the dark look of the program's windows, drawn with `colors`. Texts are
// shown as plain text: server names come from the network.
std::unique_ptr<Dialogs> make_qt_dialogs(const Palette& colors = Palette());

// The masked prompt for a server's join password (join_password_prompt: the name quoted on one
// line), under `title`. A password that would not reach the game as one password in `form` (a
// control character, a leading "+" or "-", and white space in a Steam link:
// core::join_password_problem) is refused with a warning that says why, as if cancelled.
std::optional<QString> ask_join_password(Dialogs& dialogs, QWidget* parent, const core::Translate& t,
                                         const QString& title, const QString& server_name, core::JoinForm form,
                                         core::PasswordNeed need = core::PasswordNeed::optional);

}  // namespace lapwire::ui

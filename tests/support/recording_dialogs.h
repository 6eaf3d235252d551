#pragma once

#include "ui_kit/dialogs.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Records every message box and answers questions and prompts from a script, so widget tests
// never block on a modal dialog.
struct DialogLog final {
    struct Entry {
        QString kind;  // "information", "warning", "error", "question", "ask_text"
        QString title;
        QString text;
        bool masked = false;
        QString initial;
    };
    QList<Entry> entries;
    QList<bool> question_answers;                // consumed in order; default no
    QList<std::optional<QString>> text_answers;  // consumed in order; default cancelled
    // Runs inside every text prompt before it is answered: the time the user spends at the
    // prompt, during which a real one keeps handling events (a test may wait there).
    std::function<void()> while_asking;

    void clear() { entries.clear(); }
    int count(const QString& kind) const;
    const Entry* last(const QString& kind) const;
};

class RecordingDialogs final : public lapwire::ui::Dialogs {
public:
    explicit RecordingDialogs(std::shared_ptr<DialogLog> log) : log_(std::move(log)) {}

    void information(QWidget*, const QString& title, const QString& text) override;
    void warning(QWidget*, const QString& title, const QString& text) override;
    void error(QWidget*, const QString& title, const QString& text) override;
    bool question(QWidget*, const QString& title, const QString& text) override;
    std::optional<QString> ask_text(QWidget*, const QString& title, const QString& prompt, const QString& initial,
                                    bool masked) override;

private:
    std::shared_ptr<DialogLog> log_;
};

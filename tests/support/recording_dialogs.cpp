/*
 * Replaces modal dialogs by appending an entry for each call to a shared log. Questions and text
 * prompts also take the next scripted answer from that log, which the test fills beforehand and
 * reads afterwards.
 */
#include "support/recording_dialogs.h"

int DialogLog::count(const QString& kind) const
{
    int n = 0;
    for (const Entry& entry : entries) {
        n += entry.kind == kind ? 1 : 0;
    }
    return n;
}

const DialogLog::Entry* DialogLog::last(const QString& kind) const
{
    // Searches from the newest entry back. The pointer leads into entries, so it holds only until
    // that list changes.
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->kind == kind) {
            return &*it;
        }
    }
    return nullptr;
}

void RecordingDialogs::information(QWidget*, const QString& title, const QString& text)
{
    log_->entries.append({QStringLiteral("information"), title, text, false, QString()});
}

void RecordingDialogs::warning(QWidget*, const QString& title, const QString& text)
{
    log_->entries.append({QStringLiteral("warning"), title, text, false, QString()});
}

void RecordingDialogs::error(QWidget*, const QString& title, const QString& text)
{
    log_->entries.append({QStringLiteral("error"), title, text, false, QString()});
}

bool RecordingDialogs::question(QWidget*, const QString& title, const QString& text)
{
    log_->entries.append({QStringLiteral("question"), title, text, false, QString()});
    // With one true scripted, the first question gets yes and the second no.
    return log_->question_answers.isEmpty() ? false : log_->question_answers.takeFirst();
}

std::optional<QString> RecordingDialogs::ask_text(QWidget*, const QString& title, const QString& prompt,
                                                  const QString& initial, bool masked)
{
    log_->entries.append({QStringLiteral("ask_text"), title, prompt, masked, initial});
    // The entry is logged before the hook runs and the answer is taken after it, so the hook can
    // look at the prompt and still add its answer.
    if (log_->while_asking) {
        log_->while_asking();
    }
    return log_->text_answers.isEmpty() ? std::nullopt : log_->text_answers.takeFirst();
}

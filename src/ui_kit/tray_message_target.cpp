/*
 * Holds the latest message's address key and its deadline until a click or a newer message.
 */
#include "ui_kit/tray_message_target.h"

namespace lapwire::ui {

void TrayMessageTarget::shown(const QString& address_key, Clock::time_point at)
{
    on_screen_ = address_key;
    until_ = at + SHOWN_FOR;
}

std::optional<QString> TrayMessageTarget::clicked(Clock::time_point at)
{
    std::optional<QString> target;
    if (on_screen_ && at < until_) {
        target = std::move(on_screen_);
    }
    // Moving out of an optional leaves it engaged, so this reset is what makes a second click find
    // nothing.
    on_screen_.reset();
    return target;
}

}  // namespace lapwire::ui

#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace lapwire::ui {

// Which server a click on the tray icon's message is about. QSystemTrayIcon reports a click on its
// message without saying which message it was, so the click is taken to be on the message on
// screen: each message replaces the one before it there, and one whose time is up is gone. A
// click that comes later (on an old message in Windows' notification centre, which keeps them)
// opens nothing, rather than the server of the latest message.
class TrayMessageTarget final {
public:
    using Clock = std::chrono::steady_clock;
    // How long a message is asked to stay on screen.
    static constexpr std::chrono::milliseconds SHOWN_FOR{10'000};

    // A message about the server with `address_key` went on screen at `at`.
    void shown(const QString& address_key, Clock::time_point at);
    // The server of the message clicked at `at`, if it is still on screen; a clicked message is
    // gone afterwards.
    std::optional<QString> clicked(Clock::time_point at);

private:
    std::optional<QString> on_screen_;
    Clock::time_point until_{};
};

}  // namespace lapwire::ui

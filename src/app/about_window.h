#pragma once

#include <QDate>
#include <QDialog>

namespace lapwire::ui {
struct Theme;
}

namespace lapwire::app {

// The publisher and the addresses the About window links to live here and nowhere else; its
// words are in the same-in-every-language texts.
inline constexpr char PUBLISHER_NAME[] = "Orvanti";
inline constexpr char LICENSE_URL[] = "https://opensource.org/license/mit";
// Shown without a scheme; opened over HTTPS.
inline constexpr char PUBLISHER_SITE[] = "orvanti.com";

// The About window: the program's name and version, the ownership line of `today`'s year, the
// licence and the publisher's site as links, and Close.
class AboutWindow final : public QDialog {
    Q_OBJECT

public:
    AboutWindow(QWidget* root, const ui::Theme& theme, const QDate& today);
};

}  // namespace lapwire::app

#pragma once

#include <QString>

namespace lapwire::core {

// One desktop notification as the program words it: what happened, on which server, and the
// server's address key, so that activating it can open that server's details (the summary of
// friends has none: activating it shows the servers where friends drive). The texts are plain
// text; whoever shows them keeps them plain.
struct Notification final {
    enum class Kind {
        friend_driving,        // a friend started driving on a server
        favorite_busy,         // an empty favorite has drivers now
        seat_free,             // the seat wait found a seat and joins
        seat_gave_up,          // the seat wait stopped without a seat
        seat_password_needed,  // the seat wait stopped: the server asks for a password now
        friends_summary,       // the friends beyond what one pass tells one by one, in one notification
    };

    Kind kind = Kind::friend_driving;
    QString who;  // the friend's or the favorite's name; empty for the seat wait
    QString server_name;
    QString track;
    QString players;      // as the list shows it ("12/24")
    QString address_key;  // empty for friends_summary
    // Notifications with the same key are one on the desktop: a newer one takes the place of the
    // one still shown (the same friend on another server) instead of piling up. Empty: each stands
    // alone.
    QString replace_key;

    QString title;
    QString body;
    QString open_label;  // the label of the action that opens the server's details (the summary: the
                         // servers where friends drive)
    // The label of the action that joins the server, where the desktop shows actions; empty: the
    // notification offers no join (the summary, and a seat wait, which joins by itself).
    QString join_label;
};

}  // namespace lapwire::core

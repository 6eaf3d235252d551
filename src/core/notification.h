#pragma once

#include <QString>

namespace lapwire::core {

// One desktop notification as the program words it: what happened, on which server, and the
// server's address key, so that activating it can open that server's details. The texts are plain
// text; whoever shows them keeps them plain.
struct Notification final {
    enum class Kind {
        friend_driving,  // a friend started driving on a server
        favorite_busy,   // an empty favorite has drivers now
        seat_free,       // the seat wait found a seat and joins
        seat_gave_up,    // the seat wait stopped without a seat
    };

    Kind kind = Kind::friend_driving;
    QString who;  // the friend's or the favorite's name; empty for the seat wait
    QString server_name;
    QString track;
    QString players;  // as the list shows it ("12/24")
    QString address_key;

    QString title;
    QString body;
    QString open_label;  // the label of the action that opens the server's details
};

}  // namespace lapwire::core

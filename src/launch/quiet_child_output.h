#pragma once

// Programs started to join a server (xdg-open, the Steam client) echo their command line — the
// link or "+password" with the join password — to the terminal they inherit. While an object of
// this class lives, this process's standard output and error point at the null device, so a
// program started meanwhile inherits that instead. Restored when the object goes away.
//
// Only for the moment of starting a program: the process's own lines are lost while it lives.
class QuietChildOutput final {
public:
    explicit QuietChildOutput(bool active = true);
    ~QuietChildOutput();
    QuietChildOutput(const QuietChildOutput&) = delete;
    QuietChildOutput& operator=(const QuietChildOutput&) = delete;

private:
    int null_ = -1;
    int saved_out_ = -1;
    int saved_err_ = -1;
};

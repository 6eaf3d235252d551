#pragma once

#include <QString>

// Makes a folder refuse new files for the lifetime of the object, to simulate a failing disk.
// Root ignores permission bits, so as root the folder is made immutable (chattr +i) instead.
class ReadOnlyFolder final {
public:
    explicit ReadOnlyFolder(QString path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    // False when this machine offers no way to make the folder read-only; skip the test then.
    bool active() const { return active_; }

private:
    QString path_;
    bool active_ = false;
    bool immutable_ = false;
};

#pragma once

#include <QString>

namespace zendrell {

// Wave-file playback. A file that cannot be found plays the default sound.
// Failures are not reported: the caller examines nothing.
class Sound {
public:
    virtual ~Sound() = default;
    // Plays the file and returns when it has finished.
    virtual void playSync(const QString& path) = 0;
    // Starts playing the file and returns at once.
    virtual void playAsync(const QString& path) = 0;
};

class NullSound final : public Sound {
public:
    void playSync(const QString&) override {}
    void playAsync(const QString&) override {}
};

} // namespace zendrell

// The session's idle state held through D-Bus, for compositors that offer no idle
// inhibitor (GNOME, weston): GNOME's session manager with its idle flag where it runs, else
// org.freedesktop.ScreenSaver. Leaves out a service that starts only after the saver did.
#pragma once

#include <cstdint>

struct sd_bus;

namespace morravix::wayland {

class SessionIdleInhibit {
public:
    SessionIdleInhibit() = default;
    ~SessionIdleInhibit();
    SessionIdleInhibit(const SessionIdleInhibit&) = delete;
    SessionIdleInhibit& operator=(const SessionIdleInhibit&) = delete;

    // Asks for or gives back the inhibition; nothing happens when no service answers.
    void set(bool inhibited);

private:
    enum class Service { NoOne, GnomeSession, FreedesktopScreenSaver };

    bool hasOwner(const char* name);

    sd_bus* bus_ = nullptr; // the inhibition lasts as long as this connection
    Service service_ = Service::NoOne;
    std::uint32_t cookie_ = 0;
};

} // namespace morravix::wayland

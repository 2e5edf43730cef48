// Both services hand out a cookie that names the inhibition; it also ends when our
// connection to the bus closes, so a saver that crashed holds nothing.
#include "platform/wayland/SessionIdleInhibit.h"

#include <systemd/sd-bus.h>

#include <string>

#include "runtime/Texts.h"

namespace morravix::wayland {

namespace {

// GNOME's session manager: the flag that keeps the session from going idle.
constexpr std::uint32_t kGnomeInhibitIdle = 8;

} // namespace

// Gives the inhibition back before the connection goes, since set(false) still needs bus_ for its
// call. When set(true) never ran, service_ is NoOne and bus_ null, so neither step does anything.
SessionIdleInhibit::~SessionIdleInhibit() {
    set(false);
    if (bus_ != nullptr) sd_bus_flush_close_unref(bus_);
}

// Asks the bus daemon itself rather than the service, so the question does not start a service
// that isn't running. A failed call or an unreadable reply counts as no owner.
bool SessionIdleInhibit::hasOwner(const char* name) {
    sd_bus_message* reply = nullptr;
    const int called = sd_bus_call_method(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                          "org.freedesktop.DBus", "NameHasOwner", nullptr, &reply, "s", name);
    int owned = 0;
    if (called >= 0 && sd_bus_message_read(reply, "b", &owned) < 0) owned = 0;
    if (reply != nullptr) sd_bus_message_unref(reply);
    return owned != 0;
}

// service_ names the service that granted the inhibition, and cookie_ means something only while
// it is not NoOne. Repeated calls with the same value therefore send nothing more.
void SessionIdleInhibit::set(bool inhibited) {
    if (!inhibited) {
        if (service_ == Service::GnomeSession) {
            sd_bus_call_method(bus_, "org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager",
                               "Uninhibit", nullptr, nullptr, "u", cookie_);
        } else if (service_ == Service::FreedesktopScreenSaver) {
            // D-Bus member names are case-sensitive: this interface spells it UnInhibit, GNOME's
            // Uninhibit.
            sd_bus_call_method(bus_, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                               "org.freedesktop.ScreenSaver", "UnInhibit", nullptr, nullptr, "u", cookie_);
        }
        // Cleared whatever the call returned, so the next set(true) asks afresh.
        service_ = Service::NoOne;
        return;
    }
    // A second request would overwrite cookie_, and the first inhibition could no longer be given
    // back.
    if (service_ != Service::NoOne) return;
    // The connection is opened at the first request and kept for later ones; after a failure the
    // pointer is null again, so the next request retries.
    if (bus_ == nullptr && sd_bus_open_user(&bus_) < 0) {
        bus_ = nullptr;
        return;
    }
    const std::string reason(texts().idleInhibitReason);
    sd_bus_message* reply = nullptr;
    Service asked = Service::NoOne;
    if (hasOwner("org.gnome.SessionManager")) {
        asked = Service::GnomeSession;
        // No X window stands for us: the toplevel's id is 0.
        if (sd_bus_call_method(bus_, "org.gnome.SessionManager", "/org/gnome/SessionManager",
                               "org.gnome.SessionManager", "Inhibit", nullptr, &reply, "susu", "morravix", 0u,
                               reason.c_str(), kGnomeInhibitIdle) < 0) {
            asked = Service::NoOne;
        }
    } else if (hasOwner("org.freedesktop.ScreenSaver")) {
        asked = Service::FreedesktopScreenSaver;
        if (sd_bus_call_method(bus_, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                               "org.freedesktop.ScreenSaver", "Inhibit", nullptr, &reply, "ss", "morravix",
                               reason.c_str()) < 0) {
            asked = Service::NoOne;
        }
    }
    // The grant counts only once its cookie has been read; until then service_ stays NoOne and
    // there is nothing to give back.
    if (asked != Service::NoOne && sd_bus_message_read(reply, "u", &cookie_) >= 0) service_ = asked;
    if (reply != nullptr) sd_bus_message_unref(reply);
}

} // namespace morravix::wayland

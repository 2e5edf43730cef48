// Keys for the end-to-end tests on a headless mutter, which has no seat of its own: a
// session of mutter's remote desktop (org.gnome.Mutter.RemoteDesktop), which lives as long
// as this process's bus connection. Prints "ready" once the session runs; then reads
// "key K" lines (K a Linux key code), presses and releases the key, and prints "done".
#include <systemd/sd-bus.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

bool call(sd_bus* bus, const char* path, const char* interface, const char* member, sd_bus_message** reply,
          const char* types = nullptr, unsigned key = 0, int pressed = 0) {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    const int called = types == nullptr
                           ? sd_bus_call_method(bus, "org.gnome.Mutter.RemoteDesktop", path, interface, member, &error,
                                                reply, "")
                           : sd_bus_call_method(bus, "org.gnome.Mutter.RemoteDesktop", path, interface, member, &error,
                                                reply, types, key, pressed);
    if (called < 0) std::cerr << member << ": " << (error.message != nullptr ? error.message : "failed") << "\n";
    sd_bus_error_free(&error);
    return called >= 0;
}

} // namespace

int main() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0) return 1;
    sd_bus_message* reply = nullptr;
    const char* path = nullptr;
    if (!call(bus, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession", &reply) ||
        sd_bus_message_read(reply, "o", &path) < 0) {
        return 1;
    }
    const std::string session = path;
    sd_bus_message_unref(reply);
    const char* interface = "org.gnome.Mutter.RemoteDesktop.Session";
    if (!call(bus, session.c_str(), interface, "Start", nullptr)) return 1;
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        unsigned key = 0;
        if (std::sscanf(line.c_str(), "key %u", &key) != 1) continue;
        if (!call(bus, session.c_str(), interface, "NotifyKeyboardKeycode", nullptr, "ub", key, 1) ||
            !call(bus, session.c_str(), interface, "NotifyKeyboardKeycode", nullptr, "ub", key, 0)) {
            return 1;
        }
        std::cout << "done" << std::endl;
    }
    return 0;
}

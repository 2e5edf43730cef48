// A session's idle service on the D-Bus session bus, for the end-to-end tests on
// compositors without an idle inhibitor:
//   idle_service freedesktop   org.freedesktop.ScreenSaver's Inhibit and UnInhibit
//   idle_service gnome         org.gnome.SessionManager's Inhibit and Uninhibit
// Prints "ready" once it owns the name, then a line per call: "inhibit APP FLAGS" (FLAGS 0
// for freedesktop) and "uninhibit", with the cookie checked, or "released" when the caller
// leaves the bus still inhibiting (as the real services do, that ends the inhibition);
// runs until killed.
#include <systemd/sd-bus.h>

#include <cstdint>
#include <iostream>
#include <string>

namespace {

constexpr std::uint32_t kCookie = 7;

sd_bus_slot* watch = nullptr; // on the inhibiting caller's name while it inhibits

int callerGone(sd_bus_message*, void*, sd_bus_error*) {
    std::cout << "released" << std::endl;
    watch = sd_bus_slot_unref(watch);
    return 0;
}

// The caller's leaving the bus, seen as its unique name losing its owner.
void watchCaller(sd_bus_message* call) {
    const char* sender = sd_bus_message_get_sender(call);
    if (sender == nullptr || watch != nullptr) return;
    const std::string rule = std::string("type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='") +
                             sender + "',arg2=''";
    sd_bus_add_match(sd_bus_message_get_bus(call), &watch, rule.c_str(), &callerGone, nullptr);
}

int inhibitFreedesktop(sd_bus_message* call, void*, sd_bus_error*) {
    const char* application = nullptr;
    const char* reason = nullptr;
    if (sd_bus_message_read(call, "ss", &application, &reason) < 0) return -22;
    std::cout << "inhibit " << application << " 0" << std::endl;
    watchCaller(call);
    return sd_bus_reply_method_return(call, "u", kCookie);
}

int inhibitGnome(sd_bus_message* call, void*, sd_bus_error*) {
    const char* application = nullptr;
    const char* reason = nullptr;
    std::uint32_t window = 0, flags = 0;
    if (sd_bus_message_read(call, "susu", &application, &window, &reason, &flags) < 0) return -22;
    std::cout << "inhibit " << application << " " << flags << std::endl;
    watchCaller(call);
    return sd_bus_reply_method_return(call, "u", kCookie);
}

int uninhibit(sd_bus_message* call, void*, sd_bus_error*) {
    std::uint32_t cookie = 0;
    if (sd_bus_message_read(call, "u", &cookie) < 0) return -22;
    std::cout << (cookie == kCookie ? "uninhibit" : "uninhibit with a wrong cookie") << std::endl;
    watch = sd_bus_slot_unref(watch);
    return sd_bus_reply_method_return(call, "");
}

const sd_bus_vtable freedesktopVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "ss", "u", inhibitFreedesktop, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("UnInhibit", "u", "", uninhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

const sd_bus_vtable gnomeVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Inhibit", "susu", "u", inhibitGnome, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Uninhibit", "u", "", uninhibit, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

} // namespace

int main(int argc, char** argv) {
    const std::string kind = argc > 1 ? argv[1] : "";
    const bool gnome = kind == "gnome";
    if (!gnome && kind != "freedesktop") {
        std::cerr << "usage: idle_service freedesktop|gnome\n";
        return 2;
    }
    const char* name = gnome ? "org.gnome.SessionManager" : "org.freedesktop.ScreenSaver";
    const char* path = gnome ? "/org/gnome/SessionManager" : "/org/freedesktop/ScreenSaver";
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    if (sd_bus_open_user(&bus) < 0 ||
        sd_bus_add_object_vtable(bus, &slot, path, name, gnome ? gnomeVtable : freedesktopVtable, nullptr) < 0 ||
        sd_bus_request_name(bus, name, 0) < 0) {
        std::cerr << "cannot serve " << name << " on the session bus\n";
        return 1;
    }
    std::cout << "ready" << std::endl;
    for (;;) {
        const int processed = sd_bus_process(bus, nullptr);
        if (processed < 0) return 1;
        if (processed == 0 && sd_bus_wait(bus, UINT64_MAX) < 0) return 1;
    }
}

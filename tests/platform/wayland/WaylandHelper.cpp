// What the Wayland end-to-end tests need beside the compositor's own tools:
//   desktop   paints every output (also those added later) on the background layer with a
//             pattern of the layout's coordinates, and hides the cursor over it (the
//             compositor draws it into the outputs' pixels); prints "ready" once all show
//             and the cursor is gone, and runs until its standard input closes.
//   pointer   holds a virtual pointer, as a plugged-in mouse, and prints "ready"; reads
//             commands from standard input and prints "done" after the compositor has
//             taken each:
//               move N      N relative moves, each its own motion event
//               click B     press and release of button B (272 left, 273 right, 274 middle)
//   kwin-input  the same on KWin, through its fake input (which KWin grants to programs
//             whose desktop file names org_kde_kwin_fake_input in X-KDE-Wayland-Interfaces),
//             and one more command:
//               key K       press and release of the key with Linux code K
// Every output's pixels: red = x, green = y, blue = x + y (mod 256), blue at least 64 so
// that no pixel is black; x and y in the output's own pixels, counted from its logical
// place times its scale.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <list>
#include <memory>
#include <string>

#include "platform/wayland/Protocols.h"
#include "platform/wayland/ShmBuffer.h"
#include "platform/wayland/WaylandDisplay.h"
#include "wlr-virtual-pointer-unstable-v1-client.h"
#ifdef MORRAVIX_FAKE_INPUT
#include "fake-input-client.h"
#endif

using namespace morravix;
using namespace morravix::wayland;

namespace {

std::uint32_t patternAt(std::int32_t x, std::int32_t y) {
    const std::uint32_t red = static_cast<std::uint32_t>(x) & 0xFF, green = static_cast<std::uint32_t>(y) & 0xFF;
    const std::uint32_t blue = (static_cast<std::uint32_t>(x + y) & 0xFF) | 0x40;
    return (red << 16) | (green << 8) | blue;
}

struct Backdrop {
    WaylandDisplay* display = nullptr;
    Output* output = nullptr;
    wl_surface* surface = nullptr;
    zwlr_layer_surface_v1* layer = nullptr;
    std::unique_ptr<ShmBuffer> buffer;
    bool shown = false;
};

const zwlr_layer_surface_v1_listener backdropListener = {
    .configure =
        [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t width, std::uint32_t height) {
            auto& backdrop = *static_cast<Backdrop*>(data);
            zwlr_layer_surface_v1_ack_configure(layer, serial);
            // In the output's own pixels, so that a scaled output has detail no logical
            // pixel carries.
            const std::int32_t scale = std::max(backdrop.output->scale, 1);
            const auto w = static_cast<std::int32_t>(width) * scale, h = static_cast<std::int32_t>(height) * scale;
            backdrop.buffer = ShmBuffer::create(backdrop.display->shm(), w, h, w * 4, WL_SHM_FORMAT_XRGB8888);
            if (!backdrop.buffer) return;
            const Rect& at = backdrop.output->logical;
            for (std::int32_t y = 0; y < h; ++y) {
                for (std::int32_t x = 0; x < w; ++x) {
                    backdrop.buffer->row(y)[x] = patternAt(at.left * scale + x, at.top * scale + y);
                }
            }
            wl_surface_set_buffer_scale(backdrop.surface, scale);
            wl_surface_attach(backdrop.surface, backdrop.buffer->buffer(), 0, 0);
            wl_surface_damage_buffer(backdrop.surface, 0, 0, w, h);
            wl_surface_commit(backdrop.surface);
            backdrop.shown = true;
        },
    .closed = [](void*, zwlr_layer_surface_v1*) {},
};

const wl_pointer_listener hidingPointerListener = {
    .enter =
        [](void* data, wl_pointer* pointer, std::uint32_t serial, wl_surface*, wl_fixed_t, wl_fixed_t) {
            wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
            *static_cast<bool*>(data) = true;
        },
    .leave = [](void*, wl_pointer*, std::uint32_t, wl_surface*) {},
    .motion = [](void*, wl_pointer*, std::uint32_t, wl_fixed_t, wl_fixed_t) {},
    .button = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .axis = [](void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {},
    .frame = [](void*, wl_pointer*) {},
    .axis_source = [](void*, wl_pointer*, std::uint32_t) {},
    .axis_stop = [](void*, wl_pointer*, std::uint32_t, std::uint32_t) {},
    .axis_discrete = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
    .axis_value120 = [](void*, wl_pointer*, std::uint32_t, std::int32_t) {},
};

class Desktop final : public DisplayListener {
public:
    explicit Desktop(WaylandDisplay& display) : display_(display) {
        display_.setListener(this);
        for (Output& output : display_.outputs()) {
            if (output.ready) outputAdded(output);
        }
        seatCapabilitiesChanged();
    }
    ~Desktop() override {
        if (pointer_ != nullptr) wl_pointer_release(pointer_);
    }
    // Every output painted, and the cursor hidden when there is a mouse.
    bool ready() const {
        for (const Backdrop& backdrop : backdrops_) {
            if (!backdrop.shown) return false;
        }
        return pointer_ == nullptr || cursorHidden_;
    }
    void outputAdded(Output& output) override {
        Backdrop& backdrop = backdrops_.emplace_back();
        backdrop.display = &display_;
        backdrop.output = &output;
        backdrop.surface = wl_compositor_create_surface(display_.compositor());
        backdrop.layer = zwlr_layer_shell_v1_get_layer_surface(display_.layerShell(), backdrop.surface, output.output,
                                                               ZWLR_LAYER_SHELL_V1_LAYER_BACKGROUND, "desktop");
        zwlr_layer_surface_v1_add_listener(backdrop.layer, &backdropListener, &backdrop);
        zwlr_layer_surface_v1_set_anchor(backdrop.layer, 15);
        zwlr_layer_surface_v1_set_exclusive_zone(backdrop.layer, -1);
        wl_surface_commit(backdrop.surface);
    }
    void outputRemoved(Output& output) override {
        backdrops_.remove_if([&](Backdrop& backdrop) {
            if (backdrop.output != &output) return false;
            zwlr_layer_surface_v1_destroy(backdrop.layer);
            wl_surface_destroy(backdrop.surface);
            return true;
        });
    }
    // Painted again for its new place.
    void outputMoved(Output& output) override {
        outputRemoved(output);
        outputAdded(output);
    }
    void seatCapabilitiesChanged() override {
        if (pointer_ != nullptr || (display_.seatCapabilities() & WL_SEAT_CAPABILITY_POINTER) == 0) return;
        pointer_ = wl_seat_get_pointer(display_.seat());
        wl_pointer_add_listener(pointer_, &hidingPointerListener, &cursorHidden_);
    }

private:
    WaylandDisplay& display_;
    wl_pointer* pointer_ = nullptr;
    bool cursorHidden_ = false;
    std::list<Backdrop> backdrops_;
};

// Runs the connection until standard input has a line (true) or closes (false).
bool waitForInput(WaylandDisplay& display, std::string& line) {
    for (;;) {
        while (wl_display_prepare_read(display.display()) != 0) wl_display_dispatch_pending(display.display());
        wl_display_flush(display.display());
        pollfd waits[2]{{STDIN_FILENO, POLLIN, 0}, {display.fd(), POLLIN, 0}};
        ::poll(waits, 2, -1);
        if ((waits[1].revents & POLLIN) != 0) {
            if (wl_display_read_events(display.display()) < 0) return false;
        } else {
            wl_display_cancel_read(display.display());
        }
        if (wl_display_dispatch_pending(display.display()) < 0) return false;
        if ((waits[0].revents & (POLLIN | POLLHUP)) != 0) return static_cast<bool>(std::getline(std::cin, line));
    }
}

int runDesktop(WaylandDisplay& display) {
    Desktop desktop(display);
    if (!display.dispatchUntil([&] { return desktop.ready(); }, 5000)) {
        std::cerr << "the desktop did not show\n";
        return 1;
    }
    std::cout << "ready" << std::endl;
    std::string line;
    while (waitForInput(display, line)) {
    }
    return 0;
}

// Reads "COMMAND N" lines until standard input closes, hands each to `run` and prints
// "done" after it.
void serveCommands(WaylandDisplay& display, const std::function<void(const std::string&, int)>& run) {
    std::cout << "ready" << std::endl;
    std::string line;
    while (waitForInput(display, line)) {
        char command[16] = {};
        int value = 0;
        if (std::sscanf(line.c_str(), "%15s %d", command, &value) != 2) continue;
        run(command, value);
        std::cout << "done" << std::endl;
    }
}

zwlr_virtual_pointer_manager_v1* pointerManager = nullptr;

const wl_registry_listener pointerRegistryListener = {
    .global =
        [](void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
            if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
                pointerManager = static_cast<zwlr_virtual_pointer_manager_v1*>(
                    wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
            }
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

int runPointer(WaylandDisplay& display) {
    wl_registry* registry = wl_display_get_registry(display.display());
    wl_registry_add_listener(registry, &pointerRegistryListener, nullptr);
    display.roundtrip();
    if (pointerManager == nullptr) {
        std::cerr << "no zwlr_virtual_pointer_manager_v1\n";
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(pointerManager, display.seat());
    display.roundtrip();
    std::uint32_t time = 0;
    serveCommands(display, [&](const std::string& command, int value) {
        if (command == "move") {
            for (int i = 0; i < value; ++i) {
                // Back and forth, so no move is lost against an edge.
                const wl_fixed_t step = wl_fixed_from_int(i % 2 == 0 ? 7 : -5);
                zwlr_virtual_pointer_v1_motion(pointer, time += 10, step, step);
                zwlr_virtual_pointer_v1_frame(pointer);
                display.roundtrip();
            }
        } else if (command == "click") {
            const auto button = static_cast<std::uint32_t>(value);
            zwlr_virtual_pointer_v1_button(pointer, time += 10, button, WL_POINTER_BUTTON_STATE_PRESSED);
            zwlr_virtual_pointer_v1_frame(pointer);
            zwlr_virtual_pointer_v1_button(pointer, time += 10, button, WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
            display.roundtrip();
        }
    });
    zwlr_virtual_pointer_v1_destroy(pointer);
    zwlr_virtual_pointer_manager_v1_destroy(pointerManager);
    wl_registry_destroy(registry);
    return 0;
}

#ifdef MORRAVIX_FAKE_INPUT
org_kde_kwin_fake_input* fakeInput = nullptr;

const wl_registry_listener fakeInputRegistryListener = {
    .global =
        [](void*, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
            if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
                fakeInput = static_cast<org_kde_kwin_fake_input*>(
                    wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
            }
        },
    .global_remove = [](void*, wl_registry*, std::uint32_t) {},
};

int runKWinInput(WaylandDisplay& display) {
    wl_registry* registry = wl_display_get_registry(display.display());
    wl_registry_add_listener(registry, &fakeInputRegistryListener, nullptr);
    display.roundtrip();
    if (fakeInput == nullptr) {
        std::cerr << "no org_kde_kwin_fake_input 4 (is the helper's desktop file where KWin looks?)\n";
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fakeInput, "wayland_helper", "end-to-end tests");
    display.roundtrip();
    serveCommands(display, [&](const std::string& command, int value) {
        if (command == "move") {
            for (int i = 0; i < value; ++i) {
                const wl_fixed_t step = wl_fixed_from_int(i % 2 == 0 ? 7 : -5);
                org_kde_kwin_fake_input_pointer_motion(fakeInput, step, step);
                display.roundtrip();
            }
        } else if (command == "click") {
            const auto button = static_cast<std::uint32_t>(value);
            org_kde_kwin_fake_input_button(fakeInput, button, WL_POINTER_BUTTON_STATE_PRESSED);
            org_kde_kwin_fake_input_button(fakeInput, button, WL_POINTER_BUTTON_STATE_RELEASED);
            display.roundtrip();
        } else if (command == "key") {
            const auto key = static_cast<std::uint32_t>(value);
            org_kde_kwin_fake_input_keyboard_key(fakeInput, key, WL_KEYBOARD_KEY_STATE_PRESSED);
            org_kde_kwin_fake_input_keyboard_key(fakeInput, key, WL_KEYBOARD_KEY_STATE_RELEASED);
            display.roundtrip();
        }
    });
    org_kde_kwin_fake_input_destroy(fakeInput);
    wl_registry_destroy(registry);
    return 0;
}
#endif

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    std::unique_ptr<WaylandDisplay> display = WaylandDisplay::connect();
    if (!display || display->layerShell() == nullptr) {
        std::cerr << "no Wayland compositor with layer-shell\n";
        return 1;
    }
    if (mode == "desktop") return runDesktop(*display);
    if (mode == "pointer") return runPointer(*display);
#ifdef MORRAVIX_FAKE_INPUT
    if (mode == "kwin-input") return runKWinInput(*display);
#endif
    std::cerr << "usage: wayland_helper desktop|pointer|kwin-input\n";
    return 2;
}

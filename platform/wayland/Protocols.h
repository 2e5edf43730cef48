// The generated client code of the protocols the backend speaks, for C++: layer-shell
// names a request's argument "namespace".
#pragma once

#include <wayland-client.h>

#include "fractional-scale-v1-client.h"
#include "idle-inhibit-unstable-v1-client.h"
#include "keyboard-shortcuts-inhibit-unstable-v1-client.h"
#include "viewporter-client.h"
#include "xdg-shell-client.h"
#include "wlr-screencopy-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"
#define namespace name_space
#include "wlr-layer-shell-unstable-v1-client.h"
#undef namespace

# Shared by scripts/run and scripts/test: the Debian packages the project needs, and the
# steps that put them on a fresh Debian 12 machine.

MORRAVIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Build: compilers, CMake, test and benchmark libraries, image decoding, X11, Wayland (the
# wlr protocol files come only with the Rust crate's sources) and Qt.
MORRAVIX_BUILD_PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev libx11-dev libxext-dev libxss-dev qt6-base-dev
  libwayland-dev libwayland-bin wayland-protocols librust-wayland-protocols-dev libsystemd-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  python3
)
# Running and testing: Wine, a virtual X server with a window manager and input, a headless
# Wayland compositor with its screenshot, key and idle tools, Qt's Wayland platform, a
# private D-Bus for the portal's stand-in, fonts for the Japanese texts and a Times-wide
# serif, screenshots, and the peer saver of the CPU benchmark.
MORRAVIX_RUN_PACKAGES=(
  wine wine64 xvfb xauth openbox xdotool x11-utils x11-apps imagemagick
  sway grim wtype swayidle qt6-wayland dbus-daemon
  fonts-ipafont-gothic fonts-liberation xscreensaver-data xscreensaver-data-extra
)

morravix_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whichever of the given packages are missing.
morravix_ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  morravix_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  morravix_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Parallel jobs for builds and tests: MORRAVIX_JOBS, else one per core.
morravix_jobs() {
  echo "${MORRAVIX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

# Configures (once) and builds a preset.
morravix_build() {
  local preset=$1
  (cd "$MORRAVIX_ROOT" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$(morravix_jobs)")
}

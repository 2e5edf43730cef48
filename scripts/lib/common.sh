# Shared by scripts/run and scripts/test: the Debian packages the project needs, and the
# steps that put them on a fresh Debian 12 machine.

MORRAVIX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# The Linux saver and the tools alone (scripts/run, the README's manual build): compiler,
# CMake, image decoding, the WebP encoder of morravix-render's animations and the GIF and
# WebP decoders of morravix-import, X11 (with RandR, and XCB's shared-memory and Present
# requests), Wayland (the wlr protocol files come only with the Rust crate's sources), Qt,
# Python for the manual pages, and what cpack -G DEB calls for the Debian package: file (to find the programs among the files), binutils' strip, and
# dpkg-shlibdeps (dpkg-dev, which reads the programs with binutils' objdump). None of these
# is in a minimal Debian.
MORRAVIX_SAVER_PACKAGES=(
  cmake ninja-build g++ python3 dpkg-dev binutils file
  libstb-dev libwebp-dev libgif-dev libx11-dev libxext-dev libxss-dev libxrandr-dev
  libx11-xcb-dev libxcb-shm0-dev libxcb-present-dev qt6-base-dev
  libwayland-dev libwayland-bin wayland-protocols librust-wayland-protocols-dev libsystemd-dev
)
# Every preset: the saver's, and clang, the test and benchmark libraries, the Windows
# cross-compilers, and Plasma's protocols (KWin's fake input, for the tests' helper).
MORRAVIX_BUILD_PACKAGES=(
  "${MORRAVIX_SAVER_PACKAGES[@]}"
  clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  plasma-wayland-protocols
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
)
# Running and testing: Wine (wine32 for the 32-bit build, from Debian's i386 architecture), a
# virtual X server (and Xephyr nested in it for several monitors, xrandr to resize it) with a
# window manager and input, a headless Wayland compositor with its screenshot, key and idle
# tools, compositors without layer-shell (weston, with its screenshooter, and mutter), KWin
# with spectacle (and Qt 5's Wayland platform, which spectacle needs), Qt's Wayland platform,
# a private D-Bus for the portal's stand-in, fonts for the Japanese texts and a Times-wide
# serif, screenshots, xscreensaver-settings for the settings page's test, the peer saver of
# the CPU benchmark, and man and desktop-file-validate for the Debian package's test.
MORRAVIX_RUN_PACKAGES=(
  wine wine64 wine32:i386 xvfb xserver-xephyr xauth openbox xdotool x11-utils x11-apps x11-xserver-utils imagemagick
  sway grim wtype swayidle weston mutter kwin-wayland kde-spectacle qtwayland5 qt6-wayland dbus-daemon
  fonts-ipafont-gothic fonts-liberation xscreensaver xscreensaver-data xscreensaver-data-extra locales
  man-db file desktop-file-utils
)

morravix_as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Adds a foreign architecture to dpkg unless it is there already.
morravix_ensure_architecture() {
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  echo "Adding the $1 architecture"
  morravix_as_root dpkg --add-architecture "$1"
}

# Installs whichever of the given packages are missing; a package named NAME:ARCH brings
# its architecture in first. The list is refreshed before anything is installed, so an
# architecture just added is known to apt.
morravix_ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  for p in "${missing[@]}"; do
    case $p in *:*) morravix_ensure_architecture "${p##*:}" ;; esac
  done
  echo "Installing: ${missing[*]}"
  morravix_as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
  morravix_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The Japanese locale, which Wine needs to take LANG=ja_JP.UTF-8 for a Japanese user
# interface (the tests of the language choice run it so).
morravix_ensure_japanese_locale() {
  locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$' && return 0
  echo "Generating the ja_JP.UTF-8 locale"
  morravix_as_root localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
}

# Parallel jobs for builds and tests: MORRAVIX_JOBS, else one per core.
morravix_jobs() {
  echo "${MORRAVIX_JOBS:-$(nproc 2>/dev/null || echo 2)}"
}

# Configures a preset. When its compiler changed since the build folder was made, CMake
# deletes the cache and configures without the preset's other values; a second run gives
# them back.
morravix_configure() {
  local preset=$1 said status=0
  said=$(mktemp)
  (cd "$MORRAVIX_ROOT" && cmake --preset "$preset" >/dev/null 2>"$said") || status=$?
  if [ "$status" -eq 0 ] && grep -q "cache to be deleted" "$said"; then
    (cd "$MORRAVIX_ROOT" && cmake --preset "$preset" >/dev/null 2>"$said") || status=$?
  fi
  cat "$said" >&2
  rm -f "$said"
  return "$status"
}

# Configures and builds a preset.
morravix_build() {
  local preset=$1
  morravix_configure "$preset" && (cd "$MORRAVIX_ROOT" && cmake --build --preset "$preset" -j "$(morravix_jobs)")
}

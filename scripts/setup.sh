# Sourced by run.sh and test.sh: installs the Debian packages a step needs, only those
# missing, so a second run on a ready machine costs a few dpkg queries.

# Runs a command as root: directly when we are root, else through sudo.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# ensure_packages PACKAGE... installs those of the packages that are not installed yet.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# What building and running the desktop game needs.
DESKTOP_PACKAGES=(build-essential cmake ninja-build pkg-config libsdl2-dev libsdl2-ttf-dev
  libsdl2-image-dev libfontconfig-dev fonts-noto-cjk python3 python3-fonttools)
# What the tests add: GoogleTest, a real X server with a window manager (for full screen),
# input and screenshots for end-to-end runs, and clang with its sanitizer and libFuzzer
# runtimes for the sanitizer tree and the fuzzers.
TEST_PACKAGES=(libgtest-dev libx11-dev xvfb xauth x11-utils xdotool imagemagick openbox clang
  libclang-rt-14-dev)

# Configures (once) and builds the desktop tree in build/: the targets named, or, with
# none, everything including the tests. A tree made for named targets alone leaves the tests
# out (they need GoogleTest, which the game does not); building everything later turns them
# on in the same tree.
build_desktop() {
  if [ $# -gt 0 ]; then
    if [ ! -f build/build.ninja ]; then
      cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUBELLO_TESTS=OFF >&2
    fi
    cmake --build build --target "$@" >&2
    return
  fi
  if [ ! -f build/build.ninja ] || ! grep -qxF "NUBELLO_TESTS:BOOL=ON" build/CMakeCache.txt; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DNUBELLO_TESTS=ON >&2
  fi
  cmake --build build >&2
}

# What the browser build adds (scripts/toolchain.sh installs emscripten itself): Brotli,
# with which the page's face is compressed to WOFF2, and librsvg's converter, which draws the
# app icons; Node.js runs the site's assembly (web/site).
WEB_PACKAGES=(python3-brotli librsvg2-bin nodejs)
# What the browser tests add: Node.js to drive them, and Debian's Chromium, Firefox ESR and
# WebKitGTK (its WebDriver brings the MiniBrowser) to drive; Xvfb comes with the tests.
WEB_TEST_PACKAGES=(nodejs chromium firefox-esr webkit2gtk-driver)

# Builds the browser build and assembles its site in build-web/site; configures build-web
# when it is new or the toolchain's prefix moved.
# Gives a non-zero status at the first step that fails.
build_web() {
  ensure_packages "${DESKTOP_PACKAGES[@]}" "${WEB_PACKAGES[@]}" || return
  local prefix
  prefix=$(scripts/toolchain.sh web) || return
  install_node_packages web/site || return
  # emcc's JavaScript optimizer needs Debian's acorn, which the machine's node finds only here.
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  if [ ! -f build-web/build.ninja ] ||
     ! grep -qxF "NUBELLO_WEB_PREFIX:PATH=$prefix" build-web/CMakeCache.txt; then
    emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
      -DNUBELLO_WEB_PREFIX="$prefix" >&2 || return
  fi
  cmake --build build-web >&2
}

# install_node_packages DIR installs DIR's Node packages from its lock file when they are
# missing or the lock file changed since; no browser is downloaded with them.
install_node_packages() {
  local dir=$1
  if [ ! -f "$dir/node_modules/.package-lock.json" ] ||
     [ "$dir/package-lock.json" -nt "$dir/node_modules/.package-lock.json" ]; then
    (cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 \
      npm ci --no-audit --no-fund) >&2
  fi
}

# Installs the browser tests' Node packages (the tests drive Debian's Chromium, Firefox ESR
# and WebKitGTK) and the site's (its server).
prepare_web_tests() {
  install_node_packages tests/web
  install_node_packages web/site
}

# What running and testing the Windows build adds (scripts/toolchain.sh installs the MinGW-w64
# compilers itself): wine (Debian's `wine` package gives the `wine` command, `wine64` the
# 64-bit wine it starts), and GoogleTest's sources, built for Windows with the tests.
WINDOWS_PACKAGES=(wine wine64)
WINDOWS_TEST_PACKAGES=(wine wine64 googletest)

# Configures (when new, or when the toolchain's prefix moved) and builds the Windows tree in
# build-win/: the program and its zip, build-win/nubello-windows-x64.zip, and with `all` the
# unit tests too. Gives a non-zero status at the first step that fails.
build_windows() {
  ensure_packages "${DESKTOP_PACKAGES[@]}" || return
  local prefix
  prefix=$(scripts/toolchain.sh windows) || return
  if [ ! -f build-win/build.ninja ] ||
     ! grep -qxF "NUBELLO_WINDOWS_PREFIX:PATH=$prefix" build-win/CMakeCache.txt; then
    cmake -S . -B build-win -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DNUBELLO_WINDOWS_PREFIX="$prefix" >&2 ||
      return
  fi
  if [ "${1:-}" = all ]; then
    cmake --build build-win >&2
  else
    cmake --build build-win --target nubello_zip >&2
  fi
}

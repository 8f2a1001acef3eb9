#!/usr/bin/env bash
# Prepares the libraries a cross build links: SDL2, FreeType, SDL2_ttf and SDL2_image built
# statically from Debian's own source packages, for one target platform:
#   web      WebAssembly, with Debian's emscripten
#   windows  64-bit Windows, with Debian's MinGW-w64 compilers
# Each target's libraries go into a cached prefix outside the clone, keyed by the compiler
# and source versions and the flags below, so later runs find it ready. Prints that prefix
# as the only line on stdout:
#   PREFIX=$(scripts/toolchain.sh web)
# Progress goes to stderr. Override the prefix with NUBELLO_WEB_PREFIX or
# NUBELLO_WINDOWS_PREFIX.
set -euo pipefail

# Source packages in build order: each later library finds the earlier ones in the prefix.
readonly SOURCE_PACKAGES=(libsdl2 freetype libsdl2-ttf libsdl2-image)
readonly SCRIPT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# --- The browser's libraries ------------------------------------------------------------
readonly WEB_APT_PACKAGES=(emscripten node-acorn dpkg-dev ninja-build cmake)
# The game uses SDL's video, events, timers, files and base path only; the subsystems it
# never uses stay out of the WebAssembly (SDL's renderer and OpenGL ES too: the game draws
# into the window's surface). Emscripten's SDL has no threads either way.
readonly WEB_SDL2_FLAGS=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
                         -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF
                         -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_THREADS=OFF -DSDL_LOCALE=OFF
                         -DSDL_MISC=OFF -DSDL_RENDER=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=OFF)
readonly WEB_FREETYPE_FLAGS=(-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
                             -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
# The FreeType modules the browser build keeps. Its only face is the built-in one, OpenType
# with CFF outlines: sfnt reads it, cff with psaux, pshinter and psnames loads and hints its
# glyphs, smooth draws them. A font file of another kind fails to open there, and the font
# chain goes on to the built-in face.
readonly WEB_FREETYPE_MODULES=("FT_Module_Class psaux_module_class"
                               "FT_Module_Class psnames_module_class"
                               "FT_Module_Class pshinter_module_class"
                               "FT_Module_Class sfnt_module_class"
                               "FT_Driver_ClassRec cff_driver_class"
                               "FT_Renderer_Class ft_smooth_renderer_class")
readonly WEB_SDL2_TTF_FLAGS=(-DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF)
# stb_image decodes PNG and JPG without libpng or libjpeg; every other format is off, which
# keeps the WebAssembly smaller.
readonly WEB_SDL2_IMAGE_FLAGS=(-DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF
                               -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF
                               -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON
                               -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF
                               -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF
                               -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF
                               -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
                               -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF)

# --- The Windows libraries --------------------------------------------------------------
readonly WINDOWS_APT_PACKAGES=(g++-mingw-w64-x86-64-posix mingw-w64-tools dpkg-dev ninja-build cmake)
readonly WINDOWS_TOOLCHAIN_FILE=$SCRIPT_DIR/../cmake/mingw-w64-x86_64.cmake
readonly WINDOWS_SDL2_FLAGS=(-DBUILD_SHARED_LIBS=OFF -DSDL_SHARED=OFF -DSDL_STATIC=ON
                             -DSDL_TEST=OFF -DSDL_TESTS=OFF)
readonly WINDOWS_FREETYPE_FLAGS=(-DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON
                                 -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
# Debian's source has no bundled FreeType: SDL2_ttf finds the one built before it.
readonly WINDOWS_SDL2_TTF_FLAGS=(-DBUILD_SHARED_LIBS=OFF -DSDL2TTF_VENDORED=OFF
                                 -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF)
# stb_image for PNG and JPG, as in the browser. VENDORED=ON vendors nothing here, but keeps
# the installed CMake configuration from asking its users for libpng and libjpeg. Saving PNG
# stays (the unit tests write their picture fixtures with it); nothing else is built.
readonly WINDOWS_SDL2_IMAGE_FLAGS=(-DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_VENDORED=ON
                                   -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF
                                   -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF
                                   -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON
                                   -DSDL2IMAGE_JPG_SAVE=OFF
                                   -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF
                                   -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF
                                   -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF
                                   -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
                                   -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF)

# Debian's source lists written by this script when the machine has none.
readonly SRC_LIST_DEB822=/etc/apt/sources.list.d/nubello-deb-src.sources
readonly SRC_LIST_ONELINE=/etc/apt/sources.list.d/nubello-deb-src.list

# emcc's JavaScript optimizer needs Debian's acorn, which the machine's node finds only here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

declare -A SOURCE_VERSION=()
APT_UPDATED=0
PREFIX=""
STAGE=""
WORK=""
# Set by select_target from the command line.
TARGET=""
TARGET_TITLE=""
APT_PACKAGES=()
SDL2_FLAGS=()
FREETYPE_FLAGS=()
SDL2_TTF_FLAGS=()
SDL2_IMAGE_FLAGS=()
FREETYPE_MODULES=()
STAMP_NAME=""
PREFIX_VARIABLE=""

log() { printf 'toolchain %s: %s\n' "${TARGET:-}" "$*" >&2; }
die() { log "error: $*"; exit 1; }

# Runs a command as root, through sudo when this shell is not root.
as_root() {
  if [[ $EUID -eq 0 ]]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    die "need root for '$*' and sudo is not installed"
  fi
}

# Runs a command with its output in a log file; on failure shows the log's tail and stops.
run_logged() {
  local log_file=$1
  shift
  if ! "$@" >"$log_file" 2>&1; then
    tail -n 40 "$log_file" >&2
    die "failed: $* (last lines above; full log in $log_file)"
  fi
}

# Removes the sources, build trees and staging prefix; after a failure any logs stay.
cleanup() {
  local status=$?
  [[ -n $STAGE ]] && rm -rf "$STAGE"
  if [[ -n $WORK ]]; then
    if ((status)) && [[ -n $(ls -A "$WORK/logs" 2>/dev/null) ]]; then
      rm -rf "$WORK/download" "$WORK/src" "$WORK/build"
      log "logs kept in $WORK/logs"
    else
      rm -rf "$WORK"
    fi
  fi
  return 0
}

# apt-get update, at most once per run.
apt_update_once() {
  ((APT_UPDATED)) && return 0
  log "apt-get update"
  as_root apt-get update -qq >&2 || die "apt-get update failed"
  APT_UPDATED=1
}

has_source_entries() {
  grep -Eqs '^[[:space:]]*deb-src[[:space:]]' /etc/apt/sources.list /etc/apt/sources.list.d/*.list ||
    grep -Eiqs '^types:.*deb-src' /etc/apt/sources.list.d/*.sources
}

# deb822 stanzas of Debian's own archives with their type switched to deb-src. Third-party
# repositories are left out: many publish no sources and would make apt-get update fail.
debian_source_stanzas() {
  { cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } | awk '
    BEGIN { RS = ""; }
    {
      n = split($0, lines, "\n"); out = ""; types = ""; uris = ""; enabled = 1
      for (i = 1; i <= n; i++) {
        line = lines[i]
        if (line ~ /^#/) continue
        lower = tolower(line)
        if (lower ~ /^types:/) { types = line; line = "Types: deb-src" }
        if (lower ~ /^uris:/) uris = line
        if (lower ~ /^enabled:[ \t]*no/) enabled = 0
        out = out line "\n"
      }
      if (enabled && types ~ /[ \t]deb([ \t]|$)/ && uris ~ /debian/) printf "%s\n", out
    }'
}

# One-line entries of Debian's own archives with "deb" turned into "deb-src".
debian_source_lines() {
  { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
    sed -nE '/^[[:space:]]*deb[[:space:]].*debian/s/^([[:space:]]*)deb([[:space:]])/\1deb-src\2/p'
}

# Step 1a: deb-src entries for the suites the deb entries use, so apt-get source works.
ensure_source_entries() {
  if has_source_entries; then
    return 0
  fi
  local stanzas lines
  stanzas=$(debian_source_stanzas)
  lines=$(debian_source_lines)
  [[ -n $stanzas || -n $lines ]] || die "found no Debian 'deb' entries to mirror as 'deb-src'"
  if [[ -n $stanzas ]]; then
    log "adding deb-src entries: $SRC_LIST_DEB822"
    printf '%s\n' "$stanzas" | as_root tee "$SRC_LIST_DEB822" >/dev/null
  fi
  if [[ -n $lines ]]; then
    log "adding deb-src entries: $SRC_LIST_ONELINE"
    printf '%s\n' "$lines" | as_root tee "$SRC_LIST_ONELINE" >/dev/null
  fi
  apt_update_once
}

# Step 1b: the build tools, installed only when missing.
ensure_packages() {
  local missing=() pkg
  for pkg in "${APT_PACKAGES[@]}"; do
    if [[ $(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null) != installed ]]; then
      missing+=("$pkg")
    fi
  done
  ((${#missing[@]})) || return 0
  apt_update_once
  log "installing ${missing[*]}"
  run_logged "$WORK/logs/apt-install.log" as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Fills SOURCE_VERSION with the newest version of each source package in the local lists,
# the one apt-get source fetches. One apt-cache call keeps a ready run quick.
read_source_versions() {
  local pkg version
  SOURCE_VERSION=()
  while read -r pkg version; do
    if [[ -z ${SOURCE_VERSION[$pkg]:-} ]] ||
      dpkg --compare-versions "$version" gt "${SOURCE_VERSION[$pkg]}"; then
      SOURCE_VERSION[$pkg]=$version
    fi
  done < <(apt-cache showsrc --only-source "${SOURCE_PACKAGES[@]}" 2>/dev/null |
    awk '/^Package:/ { pkg = $2 } /^Version:/ { print pkg, $2 }')
  [[ ${#SOURCE_VERSION[@]} -eq ${#SOURCE_PACKAGES[@]} ]]
}

# Step 2a: pins every source version, refreshing the lists once if one is unknown.
resolve_versions() {
  local pkg
  if ! read_source_versions; then
    apt_update_once
    read_source_versions || true
  fi
  for pkg in "${SOURCE_PACKAGES[@]}"; do
    [[ -n ${SOURCE_VERSION[$pkg]:-} ]] ||
      die "apt knows no source package '$pkg'; check the deb-src entries"
  done
}

# The per-target settings: packages, configure flags, stamp and prefix names.
select_target() {
  TARGET=$1
  case "$TARGET" in
    web)
      TARGET_TITLE="browser"
      APT_PACKAGES=("${WEB_APT_PACKAGES[@]}")
      SDL2_FLAGS=("${WEB_SDL2_FLAGS[@]}")
      FREETYPE_FLAGS=("${WEB_FREETYPE_FLAGS[@]}")
      SDL2_TTF_FLAGS=("${WEB_SDL2_TTF_FLAGS[@]}")
      SDL2_IMAGE_FLAGS=("${WEB_SDL2_IMAGE_FLAGS[@]}")
      FREETYPE_MODULES=("${WEB_FREETYPE_MODULES[@]}")
      STAMP_NAME=nubello-web-deps.stamp
      PREFIX_VARIABLE=NUBELLO_WEB_PREFIX
      ;;
    windows)
      TARGET_TITLE="Windows"
      APT_PACKAGES=("${WINDOWS_APT_PACKAGES[@]}")
      SDL2_FLAGS=("${WINDOWS_SDL2_FLAGS[@]}")
      FREETYPE_FLAGS=("${WINDOWS_FREETYPE_FLAGS[@]}")
      SDL2_TTF_FLAGS=("${WINDOWS_SDL2_TTF_FLAGS[@]}")
      SDL2_IMAGE_FLAGS=("${WINDOWS_SDL2_IMAGE_FLAGS[@]}")
      STAMP_NAME=nubello-windows-deps.stamp
      PREFIX_VARIABLE=NUBELLO_WINDOWS_PREFIX
      ;;
    *)
      echo "usage: scripts/toolchain.sh web|windows" >&2
      exit 2
      ;;
  esac
}

# The compilers a target's prefix is built with, one line each.
describe_compilers() {
  case "$TARGET" in
    web) printf 'emscripten %s\n' "$(dpkg-query -W -f='${Version}' emscripten)" ;;
    windows)
      printf 'g++-mingw-w64-x86-64-posix %s\n' \
        "$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix)"
      printf 'mingw-w64-x86-64-dev %s\n' "$(dpkg-query -W -f='${Version}' mingw-w64-x86-64-dev)"
      printf 'toolchain-file %s\n' "$(sha256sum <"$WINDOWS_TOOLCHAIN_FILE" | cut -c1-16)"
      ;;
  esac
}

# What the prefix is built from: toolchain, sources and the configure flags.
describe_inputs() {
  local pkg
  describe_compilers
  for pkg in "${SOURCE_PACKAGES[@]}"; do
    printf '%s %s\n' "$pkg" "${SOURCE_VERSION[$pkg]}"
  done
  printf 'flags %s\n' "${SDL2_FLAGS[*]} ${FREETYPE_FLAGS[*]} ${SDL2_TTF_FLAGS[*]} ${SDL2_IMAGE_FLAGS[*]}"
  if ((${#FREETYPE_MODULES[@]})); then
    printf 'freetype-modules %s\n' "${FREETYPE_MODULES[*]}"
  fi
}

# Step 3a: the cached prefix for these inputs.
choose_prefix() {
  local key
  key=$(describe_inputs | sha256sum | cut -c1-16)
  PREFIX=${!PREFIX_VARIABLE:-${XDG_CACHE_HOME:-$HOME/.cache}/nubello/$TARGET-deps-$key}
}

# Ready when the prefix carries a stamp naming exactly the current inputs.
is_ready() { [[ -f $PREFIX/$STAMP_NAME && $(<"$PREFIX/$STAMP_NAME") == "$(describe_inputs)" ]]; }

# Step 2b: Debian's sources with Debian's patches applied, one directory per package.
fetch_sources() {
  local pkg dsc
  mkdir -p "$WORK/download" "$WORK/src"
  for pkg in "${SOURCE_PACKAGES[@]}"; do
    log "fetching source $pkg ${SOURCE_VERSION[$pkg]}"
    (cd "$WORK/download" &&
      run_logged "$WORK/logs/$pkg-download.log" \
        apt-get source --download-only "$pkg=${SOURCE_VERSION[$pkg]}")
    dsc=$(ls "$WORK/download/${pkg}_"*.dsc)
    run_logged "$WORK/logs/$pkg-unpack.log" dpkg-source -x "$dsc" "$WORK/src/$pkg"
  done
}

# Step 2b, continued: when the target names its FreeType modules, FreeType's module list
# holds those only, so the other drivers are never linked.
select_freetype_modules() {
  ((${#FREETYPE_MODULES[@]})) || return 0
  local list=$WORK/src/freetype/include/freetype/config/ftmodule.h module
  [[ -f $list ]] || die "FreeType's module list is not at $list"
  {
    printf '/* The modules this build keeps (scripts/toolchain.sh). */\n'
    for module in "${FREETYPE_MODULES[@]}"; do
      printf 'FT_USE_MODULE( %s, %s )\n' ${module}
    done
  } >"$list"
}

# Configures one unpacked source package for the target; the flags follow the source and
# build directories.
configure_library() {
  case "$TARGET" in
    web) emcmake cmake "$@" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_SHARED_LIBS=OFF ;;
    windows)
      cmake "$@" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$WINDOWS_TOOLCHAIN_FILE" \
        -DCMAKE_BUILD_TYPE=Release
      ;;
  esac
}

# Configures, builds and installs one unpacked source package into the staging prefix.
build_library() {
  local pkg=$1 started=$SECONDS
  shift
  log "building $pkg ${SOURCE_VERSION[$pkg]}"
  run_logged "$WORK/logs/$pkg-configure.log" \
    configure_library -S "$WORK/src/$pkg" -B "$WORK/build/$pkg" \
    -DCMAKE_INSTALL_PREFIX="$STAGE" -DCMAKE_PREFIX_PATH="$STAGE" \
    -DCMAKE_FIND_ROOT_PATH="$STAGE" -DCMAKE_INSTALL_LIBDIR=lib "$@"
  run_logged "$WORK/logs/$pkg-build.log" cmake --build "$WORK/build/$pkg"
  run_logged "$WORK/logs/$pkg-install.log" cmake --install "$WORK/build/$pkg"
  log "built $pkg in $((SECONDS - started)) s"
}

# Step 2c: the four libraries, in dependency order.
build_libraries() {
  build_library libsdl2 "${SDL2_FLAGS[@]}"
  build_library freetype "${FREETYPE_FLAGS[@]}"
  build_library libsdl2-ttf "${SDL2_TTF_FLAGS[@]}"
  build_library libsdl2-image "${SDL2_IMAGE_FLAGS[@]}"
  [[ $TARGET == windows ]] && install_licences
  return 0
}

# The comment block at the end of a header from the line holding TEXT to the closing "*/",
# without it; stops the build when there is none.
licence_block() {
  local header=$1 text=$2 block
  block=$(sed -n "/$text/,\$p" "$header" | sed '/^[[:space:]]*\*\/[[:space:]]*$/,$d')
  [[ -n $block ]] || die "no licence text '$text' at the end of $header"
  printf '%s\n' "$block"
}

# The licence texts the libraries ask to be shipped with a program built from them, in
# share/licenses/<library>/ of the prefix: SDL2, SDL2_ttf and SDL2_image (with the notices
# of the stb_image and miniz code it compiles in), and FreeType under its FreeType License
# (FTL.TXT; LICENSE.TXT names the choice between it and the GPL).
install_licences() {
  local src=$WORK/src licences=$STAGE/share/licenses
  mkdir -p "$licences"/{SDL2,SDL2_ttf,SDL2_image,FreeType}
  cp "$src/libsdl2/LICENSE.txt" "$licences/SDL2/LICENSE.txt"
  cp "$src/libsdl2-ttf/LICENSE.txt" "$licences/SDL2_ttf/LICENSE.txt"
  cp "$src/libsdl2-image/LICENSE.txt" "$licences/SDL2_image/LICENSE.txt"
  # stb_image and miniz state their licences in a comment block at the end of the header.
  licence_block "$src/libsdl2-image/stb_image.h" 'This software is available under 2 licenses' \
    >"$licences/SDL2_image/LICENSE-stb_image.txt"
  licence_block "$src/libsdl2-image/miniz.h" 'This is free and unencumbered software' \
    >"$licences/SDL2_image/LICENSE-miniz.txt"
  cp "$src/freetype/docs/FTL.TXT" "$licences/FreeType/FTL.TXT"
  cp "$src/freetype/LICENSE.TXT" "$licences/FreeType/LICENSE.TXT"
}

# Step 3b: moves the finished staging prefix into place. The pkg-config, CMake and *-config
# files record the install prefix, so they are pointed at the final place first; the stamp
# is written last, so only a complete prefix ever carries it.
publish_prefix() {
  { grep -rlIF -- "$STAGE" "$STAGE" || true; } | while IFS= read -r file; do
    STAGE=$STAGE PREFIX=$PREFIX perl -pi -e 's/\Q$ENV{STAGE}\E/$ENV{PREFIX}/g' "$file"
  done
  describe_inputs >"$STAGE/$STAMP_NAME"
  chmod 755 "$STAGE"
  mv -T "$STAGE" "$PREFIX"
  STAGE=""
}

# Steps 2 and 3 under a lock, so two runs on one machine never build the same prefix twice.
build_prefix() {
  local parent started=$SECONDS
  parent=$(dirname "$PREFIX")
  mkdir -p "$parent"
  exec 9>"$PREFIX.lock"
  if ! flock -n 9; then
    log "another run is building $PREFIX; waiting for it"
    flock 9
  fi
  is_ready && return 0
  if [[ -f $PREFIX/$STAMP_NAME ]]; then
    log "replacing $PREFIX, built from other inputs"
    rm -rf "$PREFIX"
  elif [[ -e $PREFIX ]]; then
    rmdir "$PREFIX" 2>/dev/null ||
      die "$PREFIX exists but is not a finished prefix (no $STAMP_NAME); remove it or choose another $PREFIX_VARIABLE"
  fi
  # Staging directories left by an interrupted run; the lock says none is in use.
  rm -rf "$PREFIX".partial.*
  STAGE=$(mktemp -d "$PREFIX.partial.XXXXXX")
  log "building the $TARGET_TITLE libraries into $PREFIX (several minutes; SDL2's configure step is the longest)"
  fetch_sources
  select_freetype_modules
  build_libraries
  publish_prefix
  log "$TARGET_TITLE libraries ready in $((SECONDS - started)) s"
}

main() {
  # Everything a tool prints goes to stderr; stdout carries only the prefix.
  exec 3>&1 1>&2
  trap cleanup EXIT
  # Turn Ctrl-C and kill into an ordinary exit so the cleanup runs.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  select_target "${1:-}"
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/nubello-$TARGET-build.XXXXXX")
  mkdir "$WORK/logs"
  ensure_source_entries
  ensure_packages
  resolve_versions
  choose_prefix
  if is_ready; then
    log "$TARGET_TITLE libraries already built: $PREFIX"
  else
    build_prefix
  fi
  printf '%s\n' "$PREFIX" >&3
}

main "$@"

#!/usr/bin/env bash
# Prepares the browser toolchain: Debian's emscripten plus SDL2, FreeType, SDL2_ttf and
# SDL2_image built statically for WebAssembly from Debian's own source packages.
# The libraries go into a cached prefix outside the clone, keyed by the emscripten and source
# versions, so later runs find it ready. Prints that prefix as the only line on stdout:
#   PREFIX=$(scripts/web-toolchain.sh)
# Progress goes to stderr. Override the prefix with NUBELLO_WEB_PREFIX.
set -euo pipefail

readonly APT_PACKAGES=(emscripten node-acorn dpkg-dev ninja-build cmake)
# Source packages in build order: each later library finds the earlier ones in the prefix.
readonly SOURCE_PACKAGES=(libsdl2 freetype libsdl2-ttf libsdl2-image)
readonly SDL2_FLAGS=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF)
readonly FREETYPE_FLAGS=(-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
                         -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
readonly SDL2_TTF_FLAGS=(-DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF)
# stb_image decodes PNG and JPG without libpng or libjpeg; every other format is off, which
# keeps the WebAssembly smaller.
readonly SDL2_IMAGE_FLAGS=(-DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_VENDORED=OFF
                           -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF
                           -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON
                           -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF
                           -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF
                           -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF
                           -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF
                           -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF)
readonly STAMP_NAME=nubello-web-deps.stamp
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

log() { printf 'web-toolchain: %s\n' "$*" >&2; }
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

# What the prefix is built from: toolchain, sources and the configure flags.
describe_inputs() {
  local pkg
  printf 'emscripten %s\n' "$(dpkg-query -W -f='${Version}' emscripten)"
  for pkg in "${SOURCE_PACKAGES[@]}"; do
    printf '%s %s\n' "$pkg" "${SOURCE_VERSION[$pkg]}"
  done
  printf 'flags %s\n' "${SDL2_FLAGS[*]} ${FREETYPE_FLAGS[*]} ${SDL2_TTF_FLAGS[*]} ${SDL2_IMAGE_FLAGS[*]}"
}

# Step 3a: the cached prefix for these inputs.
choose_prefix() {
  local key
  key=$(describe_inputs | sha256sum | cut -c1-16)
  PREFIX=${NUBELLO_WEB_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/nubello/web-deps-$key}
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

# Configures, builds and installs one unpacked source package into the staging prefix.
build_library() {
  local pkg=$1 started=$SECONDS
  shift
  log "building $pkg ${SOURCE_VERSION[$pkg]}"
  run_logged "$WORK/logs/$pkg-configure.log" \
    emcmake cmake -S "$WORK/src/$pkg" -B "$WORK/build/$pkg" -G Ninja \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_SHARED_LIBS=OFF \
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
      die "$PREFIX exists but is not a finished prefix (no $STAMP_NAME); remove it or choose another NUBELLO_WEB_PREFIX"
  fi
  # Staging directories left by an interrupted run; the lock says none is in use.
  rm -rf "$PREFIX".partial.*
  STAGE=$(mktemp -d "$PREFIX.partial.XXXXXX")
  log "building the browser libraries into $PREFIX (several minutes; SDL2's configure step is the longest)"
  fetch_sources
  build_libraries
  publish_prefix
  log "browser libraries ready in $((SECONDS - started)) s"
}

main() {
  # Everything a tool prints goes to stderr; stdout carries only the prefix.
  exec 3>&1 1>&2
  trap cleanup EXIT
  # Turn Ctrl-C and kill into an ordinary exit so the cleanup runs.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/nubello-web-build.XXXXXX")
  mkdir "$WORK/logs"
  ensure_source_entries
  ensure_packages
  resolve_versions
  choose_prefix
  if is_ready; then
    log "browser libraries already built: $PREFIX"
  else
    build_prefix
  fi
  printf '%s\n' "$PREFIX" >&3
}

main "$@"

#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs. Idempotent; silent when all is there.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  clang-14 libclang-rt-14-dev  # the clang preset (its sanitizer runtimes)
  libgtest-dev libgmock-dev libbenchmark-dev
  libspdlog-dev libfmt-dev libcli11-dev nlohmann-json3-dev
  libbullet-dev
  libsqlite3-dev libssl-dev libcurl4-openssl-dev libcpp-httplib-dev
  libsdl2-dev libgl-dev libopenal-dev libimgui-dev
  libx11-dev  # the window's real size under X
  libepoxy-dev libfreetype-dev libharfbuzz-dev libstb-dev
  libbackward-cpp-dev libdw-dev  # crash notes: stack traces, symbolised
  libfontconfig-dev libutfcpp-dev
  librsvg2-dev libcairo2-dev  # the icons: SVG rasterised through cairo
  libnotify-bin  # desktop pop-up notifications (notify-send)
  fonts-dejavu-core fonts-noto-color-emoji
  xvfb xauth libgl1-mesa-dri
  xdotool pngquant  # scripts/screenshots.py: clicks in the window, smaller PNG files
  locales
  help2man librsvg2-bin  # the man page and the icons, made at build time
  dpkg-dev file desktop-file-utils appstream  # cpack -G DEB (dpkg-shlibdeps, file) and the desktop files' validators
  gzip util-linux coreutils  # tests: a compressed answer (gzip), a capability-less root (setpriv), timeout
  clang-14 libclang-rt-14-dev  # the fuzz preset: libFuzzer with ASan + UBSan (scripts/fuzz.sh)
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests check that stored numbers ignore a process locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  "${sudo_cmd[@]}" localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
fi

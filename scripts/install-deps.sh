#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, run and test,
# when any of them is missing. Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libcli11-dev
  xvfb xauth xdotool x11-utils x11-xserver-utils fonts-dejavu-core fonts-dejavu-extra openbox
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi python3-xlib
  clang libclang-rt-14-dev
  libx11-dev libxcb1-dev libxdamage-dev time
  valgrind
  desktop-file-utils libxml2-utils shared-mime-info libglib2.0-bin git
  scdoc appstream bash-completion zsh xdg-utils
  dpkg-dev debhelper fakeroot lintian man-db groff-base
  # The format descriptions' test: the Kaitai Struct compiler (npm, below)
  # runs on Node; the test itself reads the YAML in Python.
  nodejs python3-yaml
  # The Windows build (scripts/build-windows.sh) and its tests under Wine.
  g++-mingw-w64-x86-64-posix googletest wine wine64 zip
  # Its resources (icons from the SVGs), the MSI, signing and the tests'
  # reading of both (wrestool, msiinfo).
  librsvg2-bin icoutils wixl msitools faketime osslsigncode openssl
)

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

# npm comes with Node's own installs; Debian packages it apart.
command -v npm >/dev/null || packages+=(npm)

# npm packages, installed for every user of the machine, at these versions.
npm_packages=(kaitai-struct-compiler@0.11.0 kaitai-struct@0.11.0)

# Installs the npm packages that are missing or at another version.
install_npm_packages() {
  local root wanted=()
  root=$(npm root -g)
  for spec in "${npm_packages[@]}"; do
    local name=${spec%@*} version=${spec##*@}
    if ! grep -q "\"version\": \"$version\"" "$root/$name/package.json" 2>/dev/null; then
      wanted+=("$spec")
    fi
  done
  if [ ${#wanted[@]} -gt 0 ]; then
    echo "Installing from npm: ${wanted[*]}"
    $sudo npm install -g --no-fund --no-audit "${wanted[@]}"
  fi
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  install_npm_packages
  exit 0
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
install_npm_packages

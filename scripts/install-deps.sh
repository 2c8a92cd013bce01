#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Idempotent and quick when everything is present. Run as root or with sudo.
set -euo pipefail

packages=(
    cmake g++ ninja-build pkg-config ccache
    qt6-base-dev qt6-base-private-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-svg-dev
    qt6-httpserver-dev
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
    qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-templates
    qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qttest
    libxcb1-dev qcoro-qt6-dev libexpected-dev libqrencode-dev libpng-dev zlib1g-dev
    libgl1-mesa-dri fonts-dejavu-core fonts-noto-color-emoji tzdata xvfb xauth xdotool x11-utils
    dpkg-dev devscripts desktop-file-utils appstream lintian help2man clang-format clang-tidy python3-fonttools
    dbus-daemon at-spi2-core python3-pyatspi orca openbox
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends "${missing[@]}"

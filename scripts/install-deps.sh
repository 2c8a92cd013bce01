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
    qcoro-qt6-dev libexpected-dev libqrencode-dev libpng-dev zlib1g-dev
    libgl1-mesa-dri fonts-dejavu-core fonts-noto-color-emoji tzdata xvfb xauth xdotool x11-utils
    dpkg-dev desktop-file-utils appstream lintian help2man clang-format clang-tidy python3-fonttools
    dbus-daemon at-spi2-core python3-pyatspi
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Another install, or the desktop's updater, may hold apt's locks for minutes: wait for them
# rather than fail. apt-get waits for dpkg's lock itself when told to, but not for the lock of
# the package lists, so all of them are watched here, as apt's configuration places them.
lock_wait_s=${SKYFOLD_APT_LOCK_WAIT:-300}
eval "$(apt-config shell dpkg_status Dir::State::status/f lists Dir::State::Lists/d \
    archives Dir::Cache::Archives/d)"
locks=("$(dirname "$dpkg_status")/lock-frontend" "$(dirname "$dpkg_status")/lock" "${lists}lock"
    "${archives}lock")

# The process that holds one of apt's locks, if any (from /proc/locks, which needs no root).
lock_holder() {
    local lock dev ino id
    for lock in "${locks[@]}"; do
        read -r dev ino < <(stat -L -c '%d %i' "$lock" 2>/dev/null) || continue
        id=$(printf '%02x:%02x:%s' $(((dev >> 8) & 0xfff)) $(((dev & 0xff) | ((dev >> 12) & 0xfff00))) "$ino")
        awk -v id="$id" '$2 != "->" && $6 == id { print $5; found = 1; exit } END { exit !found }' \
            /proc/locks && return 0
    done
    return 1
}

waited=0
while pid=$(lock_holder); do
    if ((waited >= lock_wait_s)); then
        echo "The package manager is still busy after ${lock_wait_s} s (process $pid); try again later." >&2
        exit 1
    fi
    if ((waited % 10 == 0)); then
        echo "Waiting for the package manager to finish (process $pid: $(ps -o comm= -p "$pid" 2>/dev/null))..." >&2
    fi
    sleep 1
    waited=$((waited + 1))
done

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y --no-install-recommends -o DPkg::Lock::Timeout="$lock_wait_s" \
    "${missing[@]}"

#!/usr/bin/env bash
# scripts/install-deps.sh while another package manager holds one of apt's locks: it waits for
# the lock, saying so, and only then runs apt-get; it gives up with a message after its limit.
# apt and dpkg are pointed at a sandbox (APT_CONFIG, DPKG_ADMINDIR) where every package is
# missing, and apt-get is a stand-in that records how it was called.
#   tst_install_deps.sh path/to/install-deps.sh
set -euo pipefail
script=$1
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$tmp"' EXIT
mkdir -p "$tmp/dpkg" "$tmp/lists" "$tmp/archives" "$tmp/bin"
: >"$tmp/dpkg/status"
cat >"$tmp/apt.conf" <<CONF
Dir::State::status "$tmp/dpkg/status";
Dir::State::Lists "$tmp/lists/";
Dir::Cache::Archives "$tmp/archives/";
CONF
cat >"$tmp/bin/apt-get" <<STUB
#!/bin/sh
echo "\$1 released=\$([ -e "$tmp/released" ] && echo yes || echo no)" >>"$tmp/calls"
STUB
printf '#!/bin/sh\nexec "$@"\n' >"$tmp/bin/sudo"
chmod +x "$tmp/bin/apt-get" "$tmp/bin/sudo"
export APT_CONFIG=$tmp/apt.conf DPKG_ADMINDIR=$tmp/dpkg PATH=$tmp/bin:$PATH

# Holds LOCK as apt does (a POSIX record lock) for SECONDS, then marks the release.
hold() {
    python3 -c '
import fcntl, os, sys, time
with open(sys.argv[1], "a") as f:
    fcntl.lockf(f, fcntl.LOCK_EX)
    open(sys.argv[3], "w").close()
    time.sleep(float(sys.argv[2]))
    open(sys.argv[4], "w").close()
' "$1" "$2" "$tmp/held" "$tmp/released" &
    while [ ! -e "$tmp/held" ]; do sleep 0.1; done
}

fail() {
    echo "FAIL: $*"
    exit 1
}

for lock in "$tmp/dpkg/lock-frontend" "$tmp/lists/lock"; do
    rm -f "$tmp/held" "$tmp/released" "$tmp/calls"
    hold "$lock" 3
    SKYFOLD_APT_LOCK_WAIT=60 "$script" 2>"$tmp/err" || fail "exit $? while $lock was held"
    grep -q "^Waiting for the package manager to finish (process [0-9]*: python3)\.\.\.$" \
        "$tmp/err" || fail "no waiting message for $lock: $(cat "$tmp/err")"
    [ "$(cat "$tmp/calls")" = $'update released=yes\ninstall released=yes' ] ||
        fail "apt-get ran while $lock was held: $(cat "$tmp/calls")"
    echo "PASS: waits for $lock"
done

rm -f "$tmp/held" "$tmp/released" "$tmp/calls"
hold "$tmp/lists/lock" 30
status=0
SKYFOLD_APT_LOCK_WAIT=2 "$script" 2>"$tmp/err" || status=$?
[ $status -eq 1 ] || fail "exit $status after the wait ran out"
grep -q "still busy after 2 s" "$tmp/err" || fail "no message after the wait: $(cat "$tmp/err")"
[ ! -e "$tmp/calls" ] || fail "apt-get ran after the wait ran out: $(cat "$tmp/calls")"
echo "PASS: gives up after its limit"

#!/usr/bin/env bash
# Builds the .deb and judges it with lintian, which must find no error and
# no warning (the few that do not apply are overridden in the package, each
# with its reason); then installs it into this machine with apt-get, starts
# the installed binary and removes the package again, together with anything
# that the installation pulled in; the machine is left as it was found,
# whichever step fails.
set -euo pipefail
build=$1 version=$2

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null || ! command -v dpkg-shlibdeps >/dev/null \
    || ! command -v lintian >/dev/null || ! command -v hardening-check >/dev/null; then
    echo "SKIP: needs root, apt-get, dpkg-shlibdeps (dpkg-dev), lintian and hardening-check (devscripts)"
    exit 77
fi
if dpkg-query -W -f='${Status}' skyfold 2>/dev/null | grep -q "install ok installed"; then
    echo "SKIP: a skyfold package is installed already; it is left alone"
    exit 77
fi

work=$(mktemp -d)
apt=(apt-get -y -q -o DPkg::Lock::Timeout=600)
: >"$work/pulled"
cleanup() {
    set +e
    if dpkg-query -W -f='${Status}' skyfold 2>/dev/null | grep -q "installed"; then
        "${apt[@]}" purge skyfold >"$work/remove.log" 2>&1 || cat "$work/remove.log"
    fi
    # Only what this installation itself brought in: other work on the
    # machine may install packages meanwhile.
    pulled=$(cat "$work/pulled")
    if [ -n "$pulled" ]; then
        # shellcheck disable=SC2086
        "${apt[@]}" purge $pulled >>"$work/remove.log" 2>&1 || cat "$work/remove.log"
    fi
    rm -rf "$work"
}
trap cleanup EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
}
deb=$(find "$work/out" -maxdepth 1 -name 'skyfold_*.deb' -print -quit)
[ -n "$deb" ] || { echo "FAIL: cpack made no skyfold_*.deb"; cat "$work/cpack.log"; exit 1; }
echo "Built $(basename "$deb")"

# Errors and warnings fail; information and overridden tags are shown.
{ lintian --tag-display-limit 0 --display-info "$deb" 2>/dev/null || true; } | tee "$work/lintian.log"
if grep -E '^[EW]: ' "$work/lintian.log" >/dev/null; then
    echo "FAIL: lintian found errors or warnings"
    exit 1
fi

maintainer=$(dpkg-deb -f "$deb" Maintainer)
case "$maintainer" in
    *" <"*"@"*">") ;;
    *) echo "FAIL: the maintainer has no name: $maintainer"; exit 1 ;;
esac
case "$(dpkg-deb -f "$deb" Description)" in
    *";"*) echo "FAIL: a stray ; in the description"; exit 1 ;;
esac

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6core6 libqt6quick6 qml6-module-qtquick-controls qt6-qpa-plugins; do
    case ", $depends," in
        *", $needed"[\ ,]*) ;;
        *) echo "FAIL: the package does not depend on $needed"; exit 1 ;;
    esac
done

"${apt[@]}" install -s --no-install-recommends "$deb" 2>/dev/null \
    | awk '$1 == "Inst" && $2 != "skyfold" { print $2 }' >"$work/pulled" || true
"${apt[@]}" install --no-install-recommends "$deb" >"$work/install.log" 2>&1 || {
    cat "$work/install.log"
    exit 1
}
for file in /usr/bin/skyfold \
            /usr/share/doc/skyfold/copyright \
            /usr/share/doc/skyfold/changelog.Debian.gz \
            /usr/share/man/man1/skyfold.1.gz \
            /usr/share/applications/info.brisvane.skyfold.desktop \
            /usr/share/metainfo/info.brisvane.skyfold.metainfo.xml \
            /usr/share/icons/hicolor/16x16/apps/info.brisvane.skyfold.png \
            /usr/share/icons/hicolor/512x512/apps/info.brisvane.skyfold.png; do
    [ -f "$file" ] || { echo "FAIL: the package did not install $file"; exit 1; }
done
# Hardened as Debian asks (hardening-check, from devscripts). Control-flow
# protection is the one check left out: the C library's start files that
# every program of Debian 12 is linked with (Scrt1.o, crti.o, crtn.o of
# libc6-dev 2.36) are built without it, so no binary there can carry the
# mark. Every object of ours is compiled with -fcf-protection, which the
# loop below holds to.
hardening-check --nocfprotection /usr/bin/skyfold || {
    echo "FAIL: hardening-check"
    exit 1
}
unmarked=$(find "$build" -name '*.o' -print0 | while IFS= read -r -d '' object; do
    notes=$(readelf -n "$object")
    [[ $notes == *"x86 feature: IBT, SHSTK"* ]] || echo "$object"
done)
if [ -n "$unmarked" ]; then
    echo "FAIL: objects built without -fcf-protection:"
    echo "$unmarked"
    exit 1
fi
out=$(/usr/bin/skyfold --version)
echo "$out"
case "$out" in
    "skyfold $version (build "*")") ;;
    *) echo "FAIL: unexpected version line"; exit 1 ;;
esac
echo "PASS"

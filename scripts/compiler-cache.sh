# Sourced by the build scripts: compile through ccache when it is there, with
# paths taken relative to this checkout, so that a second clone of the project
# (CI's) reuses what an earlier build compiled.
cache_args=()
if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$PWD"
    # With debug information ccache hashes the build folder's absolute path
    # too, which would make every clone's compile a miss.
    export CCACHE_NOHASHDIR=true
    cache_args=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

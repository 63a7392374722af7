#!/usr/bin/env bash
# The one entry point for people and CI:
#   ./build.sh run [FOLDER]   install what is missing, build, open Files (on FOLDER)
#   ./build.sh test           install what is missing, build, run the whole test suite
#   ./build.sh build          install what is missing and build
#   ./build.sh shot NAME OUT.png [WxH]   render a screenshot scenario without a display
#   ./build.sh demo           open Files on a demo workspace (a FUSE workspace simulator)
# PRESET=debug|release|asan|fuzz chooses the build (default: release). A second run only
# rebuilds what changed. PRESET=fuzz ./build.sh test builds the libFuzzer targets with clang
# and runs each briefly from its committed seeds.
set -euo pipefail
cd "$(dirname "$0")"

preset="${PRESET:-release}"
cmd="${1:-run}"
[ $# -gt 0 ] && shift

./scripts/install-deps "${preset}"

build_dir="build/${preset}"
if [ ! -f "${build_dir}/build.ninja" ]; then
  cmake --preset "${preset}"
fi
cmake --build --preset "${preset}"

case "$cmd" in
  build) ;;
  run)
    exec "${build_dir}/apps/file-explorer/file-explorer" "$@"
    ;;
  test)
    # Headless by default: Qt renders offscreen; the end-to-end tests start their own Xvfb.
    export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
    if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "${XDG_RUNTIME_DIR}" ]; then
      XDG_RUNTIME_DIR="$(mktemp -d /tmp/files-runtime.XXXXXX)"
      chmod 700 "${XDG_RUNTIME_DIR}"
      export XDG_RUNTIME_DIR
    fi
    ctest --preset "${preset}" "$@"
    ;;
  shot)
    name="$1"; out="$2"; size="${3:-1280x800}"
    QT_QPA_PLATFORM=offscreen exec "${build_dir}/apps/file-explorer/file-explorer" \
      --screenshot "$name" --size "$size" --out "$out"
    ;;
  demo)
    # Mounts the demo workspace, starts its services and opens Files on it; closing Files
    # unmounts and stops everything.
    exec "${build_dir}/tools/workspace-sim/workspace-sim" demo \
      --files "${build_dir}/apps/file-explorer/file-explorer" "$@"
    ;;
  *)
    echo "usage: ./build.sh run [FOLDER] | test [ctest args] | build | shot NAME OUT [WxH] | demo" >&2
    exit 2
    ;;
esac

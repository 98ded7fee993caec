#!/usr/bin/env bash
# One entry point for a fresh Debian 12 machine:
#   ./do demo   install what is missing, build, run a job against the test shop
#   ./do test   install what is missing, build, run every test and check
#   ./do realshop  the opt-in suite against a real shop (tests/realshop/README.md)
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(
  cmake ninja-build g++ pkg-config
  libcurl4-openssl-dev libssl-dev rapidjson-dev nlohmann-json3-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev
  libjpeg-dev libgif-dev libtiff-dev
  g++-mingw-w64-x86-64-posix
  clang libclang-rt-14-dev
  curl jq time
  wine wine64 xvfb xauth x11-utils imagemagick
  openssl osslsigncode
)

install_missing() {
  local missing=()
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build() {  # preset
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -- -j"$(nproc)"
}

# The Windows programs, cross-built, against the test shop on 127.0.0.1 under
# Wine on a virtual display (a fresh Wine prefix takes about 15 s). The
# windows' screenshots are left in build-win/screenshots/.
windows_under_wine() {
  # wine_tests brings build-win (programs and test helpers) up to date first.
  cmake --build --preset default --target wine_tests -- -j"$(nproc)"
  xvfb-run -a -s "-screen 0 1024x768x24" build/bin/wine_tests
}

run_tests() {
  echo "== Unit and end-to-end tests"
  ctest --preset default -j"$(nproc)"
  echo "== The same under AddressSanitizer and UndefinedBehaviorSanitizer"
  build asan
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --preset asan -j"$(nproc)"
  echo "== Windows cross-compile of the portable core"
  build win-core
  echo "== Fuzz targets, briefly (fuzz/README.md tells how to run them long)"
  build fuzz
  fuzz/run.sh 20
  echo "== Windows programs (mingw-w64) under Wine"
  windows_under_wine
}

# The opt-in suite against the real shop the environment names; the Windows
# build as well when build-win is there. Without a shop: says so, ends with 0.
real_shop() {
  local missing=()
  for variable in REALSHOP_URL REALSHOP_CK REALSHOP_CS REALSHOP_USER REALSHOP_APP_PASSWORD; do
    [ -n "${!variable:-}" ] || missing+=("$variable")
  done
  if [ ${#missing[@]} -ne 0 ]; then
    echo "realshop: no real shop given (missing: ${missing[*]}); nothing to do. See tests/realshop/README.md."
    return 0
  fi
  install_missing
  cmake --preset default >/dev/null
  cmake --build --preset default --target brixolt realshop_tests -- -j"$(nproc)"
  local failed=0
  build/bin/realshop_tests || failed=1
  if [ -f build-win/bin/brixolt.exe ]; then
    echo "== The Windows build under Wine against the same shop"
    build win
    cmake --build --preset default --target realshop_wine_tests -- -j"$(nproc)"
    xvfb-run -a -s "-screen 0 1024x768x24" build/bin/realshop_wine_tests || failed=1
  fi
  return $failed
}

case "${1:-}" in
  demo)
    install_missing
    build default
    exec bash tools/demo/run.sh build
    ;;
  test)
    install_missing
    build default
    run_tests
    ;;
  realshop)
    real_shop
    ;;
  *)
    echo "usage: ./do demo | ./do test | ./do realshop" >&2
    exit 2
    ;;
esac

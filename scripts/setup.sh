#!/usr/bin/env bash
# Installs the Debian packages the build needs. Idempotent: does nothing
# when every package is already present.
set -euo pipefail

packages=(
  cmake ninja-build g++ ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  protobuf-compiler libprotobuf-dev
  libfst-dev libfst-tools
  libre2-dev libmarisa-dev libresample1-dev libeigen3-dev libtgowt-dev
  clang libclang-rt-14-dev lld linux-headers-amd64
  libsdsl-dev libssl-dev
  libsamplerate0-dev libspeexdsp-dev libsndfile1-dev libfftw3-dev libsoxr-dev
  libsptk-dev sptk libicu-dev kmod sparse
  libhtsengine-dev festival festvox-us-slt-hts
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

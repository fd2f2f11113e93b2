#!/usr/bin/env bash
# Installs the peer libraries that the benchmark compares against, from Debian's packages,
# and the Google Benchmark library itself. Re-run cmake afterwards: each peer is detected
# at configure time, and its cases are compiled only when it is found.
set -euo pipefail

packages=(
  libbenchmark-dev  # Google Benchmark
  pkgconf           # peer detection
  libopencv-dev     # cvtColor
  libv4l-dev        # libv4lconvert
  libdc1394-dev     # libdc1394 debayering
  libswscale-dev    # swscale
  libyuv-dev        # libyuv
)

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"

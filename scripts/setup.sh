#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test, when any is missing.
# No prompts and no standard input: safe on a fresh machine and in CI.
set -euo pipefail

packages=(
  cmake g++ make pkg-config git
  libglm-dev nlohmann-json3-dev libcli11-dev libgtest-dev libbenchmark-dev
  libsdl2-dev libgles-dev libegl-dev libstb-dev fonts-dejavu-core libopenal-dev sox
  xvfb xauth clang clang-format libclang-rt-14-dev
  emscripten node-acorn chromium nodejs python3 python3-jsonschema
)
# npm comes with some builds of nodejs (which then conflict with Debian's npm package).
if ! command -v npm >/dev/null 2>&1 && ! dpkg-query -W -f='${Provides}' nodejs 2>/dev/null | grep -qw npm; then
  packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo -n); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq </dev/null
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

#!/usr/bin/env bash
# Installs the build and test tools the project needs, when a machine lacks them (Debian).
set -euo pipefail
packages=(cmake g++ make python3 libgtest-dev libgmock-dev libbenchmark-dev clang
  libclang-rt-14-dev)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (install them, or run this script as root)" >&2
    exit 1
  fi
  apt-get update -q
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
fi

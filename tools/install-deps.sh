#!/usr/bin/env bash
# Installs the build and test tools the project needs, when a machine lacks them (Debian).
set -euo pipefail
packages=(
  # build and unit tests
  cmake g++ make python3 libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
  # machine-readable outputs and particle lists
  nlohmann-json3-dev libmcpl-dev mcpl
  # browser test of the HTML report
  chromium
  # the Python module, built and tested against Debian's own interpreter
  pybind11-dev python3-pybind11 python3-dev python3-numpy python3-pytest python3-venv python3-pip
  python3-setuptools python3-wheel
  python3-matplotlib python3-dask python3-distributed
  # the peers of the side-by-side benchmarks and deck checks
  python3-scipy python3-sympy python3-networkx python3-pandas python3-docopt python3-rich)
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

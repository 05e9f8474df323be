#!/usr/bin/env bash
# cmake --install of the build folder $1 into a scratch prefix, then the installed game checked.
set -euo pipefail
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
"$(dirname "$0")/check_installed.sh" "$prefix"

#!/usr/bin/env bash
# Installs the Debian packages of deps/debian-packages.txt that are missing.
# Runs apt-get only when something is missing; needs root (or sudo) for that.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
list="$here/deps/debian-packages.txt"

# One install at a time: several checkouts building at once would otherwise
# race for dpkg's lock. The check below runs after the lock, so a second run
# sees what the first installed.
exec 9>/tmp/quarvel-install-deps.lock
flock 9

missing=()
while read -r pkg; do
  [ -z "$pkg" ] && continue
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  case "$status" in
    *"install ok installed"*) ;;
    *) missing+=("$pkg") ;;
  esac
done < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list")

# node and npm may come from outside Debian's packages on a developer machine
filtered=()
for pkg in "${missing[@]}"; do
  if { [ "$pkg" = nodejs ] && command -v node >/dev/null; } || { [ "$pkg" = npm ] && command -v npm >/dev/null; }; then
    continue
  fi
  filtered+=("$pkg")
done
[ ${#filtered[@]} -eq 0 ] && exit 0

echo "Installing Debian packages: ${filtered[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null; then SUDO="sudo"; else
    echo "Missing packages (run as root to install): ${filtered[*]}" >&2; exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq -o DPkg::Lock::Timeout=600
$SUDO apt-get install -y -qq -o DPkg::Lock::Timeout=600 --no-install-recommends "${filtered[@]}" >/dev/null

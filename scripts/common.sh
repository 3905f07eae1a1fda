# Shared by the scripts: source it, then call the functions.

# The packages of the named groups of scripts/packages, one a line; every
# group when none is named. Fails on a group the file does not have.
# Call: packages_of [GROUP...]
packages_of() {
  local file
  file=$(dirname "${BASH_SOURCE[0]}")/packages
  if [ $# -eq 0 ]; then
    sed -n 's/^[a-z][a-z-]*: *//p' "$file" | tr ' ' '\n' | sed '/^$/d'
    return
  fi
  local group line
  for group in "$@"; do
    line=$(grep "^$group:" "$file") || { echo "packages_of: no group '$group' in $file" >&2; return 1; }
    printf '%s\n' ${line#*:}
  done
}

# A script started through sudo has its packages installed by now; the rest
# (builds, test runs) runs again as the user who called sudo, with the
# VORNET_ settings it was given, so that build folders stay that user's.
# Call: drop_sudo_root SCRIPT_PATH ARGS...
drop_sudo_root() {
  if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
    echo "$(basename "$1"): packages done; going on as $SUDO_USER" >&2
    local settings
    mapfile -t settings < <(env | grep '^VORNET_' || true)
    exec sudo -H -u "$SUDO_USER" -- env "${settings[@]}" "$@"
  fi
}

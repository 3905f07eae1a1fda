# Shared by the scripts: source it, then call the function.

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

# Sourced: sets up headless Wine for the cross-built programs.
#   drox_wine_env PREFIX   exports WINE, WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES and makes
#                          sure the prefix exists with the null display driver.
# Debian's wine64 keeps its loader in Wine's own library folder, not on the PATH.

drox_find_wine() {
  if [ -n "${WINE:-}" ] && [ -x "$WINE" ]; then return 0; fi
  local candidate
  for candidate in $(dpkg -L wine64 2>/dev/null | grep -E '/wine64$') \
                   /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)" "$(command -v wine 2>/dev/null)"; do
    if [ -n "$candidate" ] && [ -f "$candidate" ] && [ -x "$candidate" ]; then
      WINE=$candidate
      export WINE
      return 0
    fi
  done
  echo "wine-env: no wine64 loader found (is the wine64 package installed?)" >&2
  return 1
}

drox_wine_env() {
  local prefix=$1
  drox_find_wine || return 1
  mkdir -p "$prefix" || return 1
  WINEPREFIX=$(cd "$prefix" && pwd)
  export WINEPREFIX
  export WINEDEBUG=-all
  # No Mono or Gecko installer prompts: the programs need neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  unset DISPLAY WAYLAND_DISPLAY
  local wineserver
  wineserver="$(dirname "$WINE")/wineserver"
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)

  # One-time initialisation, serialised: ctest starts many programs at once. The marker
  # names the settings' generation, so an older prefix gets the newer settings.
  local ready="$WINEPREFIX/.drox-ready-2"
  [ -f "$ready" ] && return 0
  (
    flock 9
    if [ ! -f "$ready" ]; then
      echo "wine-env: initialising Wine prefix $WINEPREFIX" >&2
      "$WINE" wineboot -i >/dev/null 2>&1
      # user32 without a display: Wine's null graphics driver.
      "$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
      # A crashing program ends at once with its exception code: the debugger AeDebug
      # names is none that can start, and no crash dialog waits for a click.
      local key
      for key in 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
                 'HKLM\Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug'; do
        "$WINE" reg add "$key" /v Debugger /d '' /f >/dev/null 2>&1
        "$WINE" reg add "$key" /v Auto /d 1 /f >/dev/null 2>&1
      done
      "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1
      [ -n "$wineserver" ] && WINEPREFIX=$WINEPREFIX "$wineserver" -w
      if "$WINE" reg query 'HKCU\Software\Wine\Drivers' /v Graphics 2>/dev/null | grep -q null; then
        touch "$ready"
      else
        echo "wine-env: could not initialise $WINEPREFIX" >&2
        exit 1
      fi
    fi
  ) 9>"$WINEPREFIX.lock"
}

# Sourced: sets up Wine for the cross-built programs.
#   drox_wine_env PREFIX [screen]
#       exports WINE, WINEPREFIX, WINEDEBUG, WINEDLLOVERRIDES and makes sure the prefix
#       exists: with the null display driver (headless), or with "screen" the X11 driver
#       on the display in DISPLAY, which is kept, in a Wine desktop of DROX_WINE_DESKTOP
#       pixels (default 1280x1024, fixed when the prefix is made).
#   drox_wine ARGS...
#       runs Wine (after drox_wine_env) with the fixed address layout it needs.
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

# Debian's Wine has no preloader to hold its fixed addresses (the shared user data at
# 0x7ffe0000) before the kernel places the stack or the loader there: with address
# randomisation about one start in 3,000 ends at once, status 1 and no output ("failed to
# map the shared user data"). Every process Wine starts inherits the fixed layout.
drox_fixed_layout=(setarch "$(uname -m)" -R)
drox_wine() { "${drox_fixed_layout[@]}" "$WINE" "$@"; }

drox_wine_env() {
  local prefix=$1 driver=null
  [ "${2:-}" = "screen" ] && driver=x11
  drox_find_wine || return 1
  mkdir -p "$prefix" || return 1
  WINEPREFIX=$(cd "$prefix" && pwd)
  export WINEPREFIX
  export WINEDEBUG=-all
  # No Mono or Gecko installer prompts: the programs need neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEARCH=win64
  if [ "$driver" = null ]; then
    unset DISPLAY WAYLAND_DISPLAY
  elif [ -z "${DISPLAY:-}" ]; then
    echo "wine-env: a screen needs an X display in DISPLAY" >&2
    return 1
  fi
  local wineserver
  wineserver="$(dirname "$WINE")/wineserver"
  [ -x "$wineserver" ] || wineserver=$(command -v wineserver || true)

  # One-time initialisation, serialised: ctest starts many programs at once. The marker
  # names the settings' generation, so an older prefix gets the newer settings.
  local ready="$WINEPREFIX/.drox-ready-3-$driver"
  [ -f "$ready" ] && return 0
  (
    flock 9
    if [ ! -f "$ready" ]; then
      echo "wine-env: initialising Wine prefix $WINEPREFIX" >&2
      drox_wine wineboot -i >/dev/null 2>&1
      # user32 without a display (Wine's null graphics driver), or on the X display inside
      # a Wine desktop window, which gives top-level windows their captions and close boxes.
      drox_wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$driver" /f >/dev/null 2>&1
      if [ "$driver" = x11 ]; then
        drox_wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
        drox_wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
          /d "${DROX_WINE_DESKTOP:-1280x1024}" /f >/dev/null 2>&1
      fi
      # A crashing program ends at once with its exception code: the debugger AeDebug
      # names is none that can start, and no crash dialog waits for a click.
      local key
      for key in 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
                 'HKLM\Software\Wow6432Node\Microsoft\Windows NT\CurrentVersion\AeDebug'; do
        drox_wine reg add "$key" /v Debugger /d '' /f >/dev/null 2>&1
        drox_wine reg add "$key" /v Auto /d 1 /f >/dev/null 2>&1
      done
      drox_wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >/dev/null 2>&1
      # The glyphs of the caption buttons and scroll arrows come from the Marlett font,
      # which Debian's Wine keeps outside the prefix (fonts-wine); in the prefix's font
      # folder Wine finds it.
      local marlett
      marlett=$(dpkg -L fonts-wine 2>/dev/null | grep -i '/marlett\.ttf$' | head -1)
      [ -f "$marlett" ] || marlett=/usr/share/wine/fonts/marlett.ttf
      if [ -f "$marlett" ]; then
        mkdir -p "$WINEPREFIX/drive_c/windows/Fonts" &&
          cp "$marlett" "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf"
      else
        echo "wine-env: no marlett.ttf (is the fonts-wine package installed?)" >&2
      fi
      [ -n "$wineserver" ] && WINEPREFIX=$WINEPREFIX "$wineserver" -w
      if drox_wine reg query 'HKCU\Software\Wine\Drivers' /v Graphics 2>/dev/null | grep -q "$driver"; then
        touch "$ready"
      else
        echo "wine-env: could not initialise $WINEPREFIX" >&2
        exit 1
      fi
    fi
  ) 9>"$WINEPREFIX.lock"
}

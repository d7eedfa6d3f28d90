#!/usr/bin/env bash
# Runs a command (typically ctest) with a wine set up to run the Windows builds headless, and takes
# wine down again afterwards:
#
#   scripts/windows/wine-env.sh [--prefix DIR] [--deps DIR] [--] COMMAND [ARG...]
#
#   --prefix DIR  the wine prefix to use; made (wineboot --init) when it has none yet, and kept.
#                 Without it a fresh one is made in a temporary folder and removed at the end
#                 (about 9 s and 700 MB).
#   --deps DIR    the folder of scripts/windows/build-deps.sh (default: $POMIRA_WINDOWS_DEPS); its
#                 bin/ (Qt, ICU, HarfBuzz and the compiler's runtime DLLs) goes on WINEPATH, so
#                 the programs find their DLLs without copies next to them.
#
# The command's exit status is this script's. Environment for the command: WINEPREFIX, WINEPATH,
# WINEDEBUG=-all (unless set), QT_QPA_PLATFORM=offscreen (unless set), no DISPLAY or
# WAYLAND_DISPLAY, so that no window reaches a desktop; wine reports Windows 10 (as Qt 6 expects).
# Qt's offscreen plugin on Windows reads its fonts from one folder, QT_QPA_FONTDIR (unless set:
# a folder in the wine prefix with links to the fonts under /usr/share/fonts). Wine passes no QT_*
# variable of the Unix environment on to a Windows program, only WINEQT_* as QT_*: the QT_*
# variables are exported under both names (cmake/windows/wine-run.sh, ctest's emulator, does the
# same for those that ctest sets).
#
# Why the extra steps: the first wine program starts wine's helper processes (services.exe,
# winedevice.exe, plugplay.exe, rpcss.exe) and the wine server. Started from inside ctest they
# inherit its output pipe and keep it open after the tests end, and ctest waits for ever. So the
# server is started here first as a persistent one (`wineserver -p`) and the helpers by one
# program (`wine cmd /c exit`), both with their input and output on /dev/null; the tests then only
# talk to them, and `wineserver -k` ends them all after the command. A persistent server also
# spares each test program the server's start (the two smoke tests: 0.6 s instead of 8 s). One
# run at a time for a given --prefix: the end of one takes down the wine programs of the other.
set -euo pipefail

wine_prefix=
deps=${POMIRA_WINDOWS_DEPS:-}
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) wine_prefix=$2; shift 2 ;;
    --deps) deps=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "wine-env: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--prefix DIR] [--deps DIR] [--] COMMAND [ARG...]" >&2; exit 2; }
command -v wine >/dev/null && command -v wineserver >/dev/null ||
  { echo "wine-env: wine is missing: run scripts/setup.sh windows" >&2; exit 1; }

temporary=
if [ -z "$wine_prefix" ]; then
  temporary=$(mktemp -d "${TMPDIR:-/tmp}/pomira-wine-XXXXXX")
  wine_prefix=$temporary
fi
mkdir -p "$wine_prefix"
WINEPREFIX=$(cd "$wine_prefix" && pwd)
export WINEPREFIX
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: wineboot would offer to install them, and nothing here needs .NET or HTML.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
unset DISPLAY WAYLAND_DISPLAY

if [ -n "$deps" ]; then
  [ -d "$deps/bin" ] || { echo "wine-env: $deps/bin does not exist" >&2; exit 1; }
  deps=$(cd "$deps" && pwd)
  # Wine sees the host's / as drive Z:.
  winepath_dirs="Z:${deps//\//\\}\\bin"
  export WINEPATH="$winepath_dirs${WINEPATH:+;$WINEPATH}"
fi

stop_wine() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if [ -n "$temporary" ]; then
    rm -rf "$temporary"
  fi
}
trap stop_wine EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

quiet() { "$@" </dev/null >/dev/null 2>&1; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-env: making the wine prefix $WINEPREFIX" >&2
  quiet wineboot --init
  quiet wineserver -w
  quiet wine reg add 'HKCU\Software\Wine' /v Version /t REG_SZ /d win10 /f
  quiet wineserver -w
fi

if [ -z "${QT_QPA_FONTDIR:-}" ]; then
  fonts=$WINEPREFIX/pomira-fonts
  if [ ! -d "$fonts" ]; then
    mkdir -p "$fonts"
    find /usr/share/fonts \( -name '*.ttf' -o -name '*.ttc' -o -name '*.otf' \) -exec ln -sf {} "$fonts/" \;
  fi
  export QT_QPA_FONTDIR="Z:${fonts//\//\\}"
fi
while IFS= read -r -d '' entry; do
  case "$entry" in
    QT_*=*) export "WINE${entry%%=*}=${entry#*=}" ;;
  esac
done < <(env -0)

# A persistent server (-p): 2 means one already runs for this prefix, which does as well.
rc=0
quiet wineserver -p || rc=$?
if [ "$rc" -ne 0 ] && [ "$rc" -ne 2 ]; then
  echo "wine-env: wineserver -p failed ($rc)" >&2
  exit 1
fi
quiet wine cmd /c exit

set +e
"$@"
status=$?
set -e
exit "$status"

#!/usr/bin/env bash
# Runs a Windows program under wine: the emulator that mingw-w64-x86_64.cmake gives CMake, so that
# ctest (and anything run at build time) goes through it.
#
# Wine leaves every QT_* variable of the Unix environment out of a Windows program's environment,
# and passes WINEQT_* on as QT_*. A test's QT_QPA_PLATFORM=offscreen (from ctest's ENVIRONMENT, say)
# would otherwise never reach it, and Qt would open real windows instead.
while IFS= read -r -d '' entry; do
  name=${entry%%=*}
  case "$name" in
    QT_*) export "WINE$name=${entry#*=}" ;;
  esac
done < <(env -0)
exec /usr/bin/wine "$@"

#!/usr/bin/env bash
# A cupsd of its own in a scratch folder, with one stopped cups-pdf queue as the default printer:
# the test suite runs against it to show that no test reaches the machine's default printer.
#   scripts/local-cups.sh start DIR   starts it (as root), prints the CUPS_SERVER value to use
#   scripts/local-cups.sh stop DIR    fails if any job reached the queue, then stops it by its pid
# The queue is stopped, so a job that a test sends stays listed instead of being printed.
set -euo pipefail
what=${1:?usage: local-cups.sh start|stop DIR}
dir=${2:?usage: local-cups.sh start|stop DIR}
queue=PomiraTestDefault
ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd

start() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "local-cups: cupsd runs a queue of its own only as root" >&2
    return 1
  fi
  for tool in /usr/sbin/cupsd /usr/sbin/lpadmin /usr/sbin/cupsdisable /usr/bin/lpstat /usr/lib/cups/backend/cups-pdf "$ppd"; do
    [ -e "$tool" ] || { echo "local-cups: $tool is missing (packages cups, cups-client, cups-bsd, printer-driver-cups-pdf)" >&2; return 1; }
  done
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  chmod 755 "$dir"
  mkdir -p "$dir"/{spool,cache,state,tmp,log,ppd}
  local socket=$dir/cups.sock
  cat > "$dir/cupsd.conf" <<CONF
LogLevel warn
AccessLogLevel all
Listen $socket
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat > "$dir/cups-files.conf" <<CONF
SystemGroup root
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Sandboxing Relaxed
CONF
  /usr/sbin/cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" > "$dir/cupsd.out" 2>&1 < /dev/null &
  echo $! > "$dir/cupsd.pid"
  local waited=0
  until [ -S "$socket" ]; do
    if ! kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || [ $waited -ge 100 ]; then
      echo "local-cups: cupsd did not open $socket" >&2
      cat "$dir/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
      stop_daemon
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  export CUPS_SERVER=$socket
  /usr/sbin/lpadmin -p "$queue" -E -v cups-pdf:/ -P "$ppd" >&2
  /usr/sbin/lpadmin -d "$queue" >&2
  /usr/sbin/cupsdisable "$queue" >&2
  if [ "$(/usr/bin/lpstat -d)" != "system default destination: $queue" ]; then
    echo "local-cups: $queue did not become the default destination" >&2
    stop_daemon
    return 1
  fi
  echo "$socket"
}

stop_daemon() {
  [ -f "$dir/cupsd.pid" ] || return 0
  local pid
  pid=$(cat "$dir/cupsd.pid")
  rm -f "$dir/cupsd.pid"
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
}

stop() {
  local status=0 jobs=""
  if [ -S "$dir/cups.sock" ]; then
    jobs=$(CUPS_SERVER=$dir/cups.sock /usr/bin/lpstat -o "$queue" 2>&1) || true
  fi
  if [ -n "$jobs" ]; then
    echo "local-cups: a test sent jobs to the default printer:" >&2
    echo "$jobs" >&2
    status=1
  fi
  stop_daemon
  return $status
}

case "$what" in
  start) start ;;
  stop) stop ;;
  *) echo "usage: local-cups.sh start|stop DIR" >&2; exit 2 ;;
esac

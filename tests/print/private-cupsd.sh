#!/usr/bin/env bash
# A private CUPS print service for the printing tests, never the system's.
#
#   private-cupsd.sh start DIR [main|plain]
#                                starts cupsd with everything under DIR and
#                                adds the test queues
#   private-cupsd.sh stop DIR    stops it and removes its spool
#   private-cupsd.sh env DIR     prints the environment a client needs
#
# cupsd runs in its own mount namespace, where DIR/etc is mounted over
# /etc/cups: the cups-pdf back end reads its settings from /etc/cups only,
# and so it writes into DIR/out instead of a user's home. The system's
# /etc/cups, /run/cups and /var/spool/cups are never read or written. Clients
# reach the service through the socket DIR/cups.sock (CUPS_SERVER).
#
# Queues of "main": "quarvel-pdf" (cups-pdf into DIR/out, the service's
# default) and "quarvel-held" (cups-pdf into DIR/out-held, stopped: its jobs
# stay queued until cancelled) and "quarvel-hold" (every job is held until
# released). "plain" has only "quarvel-pdf" and no default.
# A watchdog ends cupsd after 30 minutes in any case.
set -euo pipefail

cmd="${1:-}"
dir="${2:-}"
kind="${3:-main}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop|env DIR" >&2
  exit 2
fi
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
sock="$dir/cups.sock"

client_env() {
  # A private HOME keeps a user's ~/.cups/lpoptions out of the tests.
  echo "CUPS_SERVER=$sock"
  echo "HOME=$dir/home"
}

stop_service() {
  if [ -f "$dir/cupsd.pid" ]; then
    local pid
    pid="$(cat "$dir/cupsd.pid")"
    # Only our own watchdog: it started with this folder on its command line.
    if [ -n "$pid" ] && grep -qF "$dir" "/proc/$pid/cmdline" 2>/dev/null; then
      kill -TERM -- "-$pid" 2>/dev/null || kill -TERM "$pid" 2>/dev/null || true
      for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -KILL -- "-$pid" 2>/dev/null || true
    fi
    rm -f "$dir/cupsd.pid"
  fi
  rm -rf "$dir/spool" "$dir/cache" "$dir/run" "$dir/cups-pdf-spool"
  rm -f "$sock"
}

case "$cmd" in
  env)
    client_env
    exit 0
    ;;
  stop)
    stop_service
    exit 0
    ;;
  start) ;;
  *)
    echo "unknown command: $cmd" >&2
    exit 2
    ;;
esac

if [ "$(id -u)" -ne 0 ]; then
  echo "the private print service needs root (cupsd runs its back ends as root)" >&2
  exit 1
fi
for tool in cupsd lpadmin lpstat cupsdisable unshare /usr/lib/cups/backend/cups-pdf; do
  if ! command -v "$tool" >/dev/null 2>&1 && [ ! -x "$tool" ]; then
    echo "missing $tool (deps/debian-packages.txt: cups, cups-client, printer-driver-cups-pdf)" >&2
    exit 1
  fi
done

# Filters run as the user lp: every folder on the way must be open to it.
probe="$dir"
while [ "$probe" != "/" ]; do
  if [ "$(( 0$(stat -c %a "$probe") & 01 ))" -eq 0 ] && [ "$probe" != "$dir" ]; then
    echo "$probe is closed to other users; the print filters (user lp) could not reach $dir" >&2
    exit 1
  fi
  probe="$(dirname "$probe")"
done

# A service left over by an interrupted run goes first.
stop_service
rm -rf "$dir/etc" "$dir/out" "$dir/out-held" "$dir/log" "$dir/home"
# cupsd hands the spool to the user lp: the folders on the way must be open.
chmod 0755 "$dir"
mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/run" "$dir/log" \
  "$dir/out" "$dir/out-held" "$dir/cups-pdf-spool" "$dir/home"
chmod 0755 "$dir/etc" "$dir/log" "$dir/run" "$dir/cache"
chmod 1777 "$dir/cups-pdf-spool"

cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/run
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/run/printcap
User lp
Group lp
SystemGroup root
FileDevice No
Sandboxing Relaxed
EOF

cat >"$dir/etc/cupsd.conf" <<EOF
LogLevel info
Listen $sock
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
MaxJobs 0
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

pdf_conf() {
  cat <<EOF
Out $1
AnonDirName $1
Spool $dir/cups-pdf-spool
Log $dir/log
LogType 3
Grp root
EOF
}
pdf_conf "$dir/out" >"$dir/etc/cups-pdf.conf"
pdf_conf "$dir/out-held" >"$dir/etc/cups-pdf-held.conf"

# setsid: the service and its watchdog form their own process group, which
# `stop` ends as a whole; a test runner waiting for our output is not held.
setsid timeout --kill-after=5 1800 \
  unshare --mount --propagation private \
  sh -c 'mount --bind "$1/etc" /etc/cups && exec cupsd -f -c "$1/etc/cupsd.conf" -s "$1/etc/cups-files.conf"' \
  sh "$dir" </dev/null >"$dir/log/cupsd.out" 2>&1 &
echo $! >"$dir/cupsd.pid"

export CUPS_SERVER="$sock"
export HOME="$dir/home"
ready=0
for _ in $(seq 1 100); do
  if lpstat -r 2>/dev/null | grep -q "is running"; then
    ready=1
    break
  fi
  sleep 0.1
done
if [ "$ready" -ne 1 ]; then
  echo "private cupsd did not start; its log:" >&2
  cat "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null >&2 || true
  stop_service
  exit 1
fi

# lpadmin warns on every call that printer drivers are deprecated; only a
# failure's text is shown, and a failure stops the service again.
admin() {
  local out
  if ! out="$("$@" 2>&1)"; then
    echo "$* failed: $out" >&2
    stop_service
    exit 1
  fi
}
ppd=lsb/usr/cups-pdf/CUPS-PDF_opt.ppd
admin lpadmin -p quarvel-pdf -E -v cups-pdf:/ -m "$ppd"
if [ "$kind" = main ]; then
  admin lpadmin -p quarvel-held -E -v cups-pdf:/held -m "$ppd"
  admin lpadmin -p quarvel-hold -E -v cups-pdf:/held -m "$ppd" -o job-hold-until-default=indefinite
  admin lpadmin -d quarvel-pdf
  admin cupsdisable quarvel-held
fi

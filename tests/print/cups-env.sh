#!/usr/bin/env bash
# Runs a command (the test run) with a cups-pdf print queue "PDF" as the default printer.
# As root it starts the CUPS daemon when none is running, adds the queue, and when the
# command ends puts back the default printer it found, removes the queue when it added it,
# and stops only the daemon it started, by its process id. When the queue cannot be set up
# the command still runs, and the test that needs the queue skips itself.
# Usage: tests/print/cups-env.sh COMMAND [ARGS...]
set -uo pipefail

started_pid=""
old_default=""
added_queue=""
changed_default=""
# lpoptions -d writes the caller's own options file; it is put back as it was found.
options_file="${HOME:-/root}/.cups/lpoptions"
options_saved=""
stop_daemon() {
  if [ -n "$changed_default" ]; then
    if [ -n "$old_default" ]; then
      lpoptions -d "$old_default" >/dev/null 2>&1
    fi
    if [ -n "$options_saved" ] && [ -f "$options_saved" ]; then
      cp -p "$options_saved" "$options_file"
      rm -f "$options_saved"
    elif [ -n "$options_saved" ]; then
      rm -f "$options_file"
    fi
  fi
  if [ -n "$added_queue" ]; then
    lpadmin -x PDF 2>/dev/null
  fi
  if [ -n "$started_pid" ]; then
    kill "$started_pid" 2>/dev/null
    for _ in $(seq 1 50); do
      kill -0 "$started_pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
}
trap stop_daemon EXIT

scheduler_up() { lpstat -r 2>/dev/null | grep -qx "scheduler is running"; }

if [ "$(id -u)" -eq 0 ] && [ -x /usr/sbin/cupsd ] && command -v lpadmin >/dev/null; then
  if ! scheduler_up; then
    /usr/sbin/cupsd -f >/dev/null 2>&1 &
    started_pid=$!
    for _ in $(seq 1 50); do
      scheduler_up && break
      sleep 0.2
    done
  fi
  if scheduler_up; then
    old_default=$(lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p')
    lpstat -p PDF >/dev/null 2>&1 || added_queue=1
    options_saved="$(mktemp)"
    if [ -f "$options_file" ]; then cp -p "$options_file" "$options_saved"; else rm -f "$options_saved"; fi
    changed_default=1
    # The default renderer turns the page into PostScript and loses the text layer that
    # the test reads back; pdftocairo keeps it.
    if lpadmin -p PDF -v cups-pdf:/ -E -m lsb/usr/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null &&
       lpadmin -p PDF -o pdftops-renderer-default=pdftocairo &&
       lpoptions -d PDF >/dev/null; then
      echo "cups-env: print queue PDF is ready" >&2
    else
      echo "cups-env: the print queue PDF could not be set up" >&2
    fi
  else
    echo "cups-env: the CUPS scheduler did not start" >&2
  fi
else
  echo "cups-env: not root or CUPS missing; no print queue set up" >&2
fi

"$@"

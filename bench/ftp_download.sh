#!/bin/bash
# Downloads a 512 MiB file from a local pyftpdlib server with the FTP client
# (getfile, binary, active and passive) and with curl, to the same disk in
# the same run, and prints both times and their ratio.
#
# Usage: bench/ftp_download.sh [BUILD_DIR] [SIZE_MIB] [ROUNDS]
# Needs: python3-pyftpdlib, curl (Debian packages).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
size_mib=${2:-512}
rounds=${3:-3}
ours=$build/bin/ftp_download
[ -x "$ours" ] || { echo "missing $ours: build the ftp_download target" >&2; exit 1; }
command -v curl >/dev/null || { echo "missing curl (apt-get install -y curl)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ftp-bench-XXXXXX")
server_pid=
cleanup() {
  set +e
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null
    wait "$server_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/home" "$work/out"
head -c $((size_mib * 1024 * 1024)) /dev/urandom >"$work/home/big.bin"

# The simulator's FTP server (port 0: it prints the port it chose).
mkdir -p "$work/var/log"
/usr/bin/python3 "$here/../sim/devices.py" ftpd "$work" "$work/home" 0 cam secret >"$work/port" &
server_pid=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(head -n1 "$work/port")

now() { date +%s.%N; }
best() { printf '%s\n' "$@" | sort -g | head -n1; }

run_ours() {  # mode
  rm -f "$work/out/ours.bin"
  # The whole program run is timed, as for curl: connect, login, transfer, quit.
  local start=$(now)
  "$ours" 127.0.0.1 "$port" cam secret big.bin "$work/out/ours.bin" "$1" >/dev/null
  local stop=$(now)
  cmp -s "$work/home/big.bin" "$work/out/ours.bin" || { echo "ours: wrong content" >&2; exit 1; }
  awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.3f", b - a }'
}

run_curl() {  # mode
  local extra=()
  [ "$1" = active ] && extra=(--ftp-port 127.0.0.1)
  rm -f "$work/out/curl.bin"
  local start=$(now)
  curl -s "${extra[@]}" -o "$work/out/curl.bin" "ftp://cam:secret@127.0.0.1:$port/big.bin"
  local stop=$(now)
  cmp -s "$work/home/big.bin" "$work/out/curl.bin" || { echo "curl: wrong content" >&2; exit 1; }
  awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.3f", b - a }'
}

echo "file: $size_mib MiB, best of $rounds rounds, output in $work/out"
for mode in active passive; do
  ours_times=()
  curl_times=()
  for _ in $(seq "$rounds"); do
    ours_times+=("$(run_ours "$mode")")
    curl_times+=("$(run_curl "$mode")")
  done
  o=$(best "${ours_times[@]}")
  c=$(best "${curl_times[@]}")
  awk -v m="$mode" -v o="$o" -v c="$c" -v s="$size_mib" 'BEGIN {
    printf "%-7s getfile %.3f s (%.0f MiB/s)   curl %.3f s (%.0f MiB/s)   getfile/curl %.3f\n", m, o, s / o, c, s / c, o / c
  }'
done

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program inside a private network and mount namespace: only a loopback
# interface, a hosts file and resolver configuration of the tests' own, and a DNS
# server on 127.0.0.1 that knows the .test domain (unknown names there get NXDOMAIN).
# Nothing the program sends can leave the machine. Needs root (unshare, mounts).
set -euo pipefail

if [[ "${KESTRELON_NETNS:-}" != 1 ]]; then
  if [[ $(id -u) -ne 0 ]]; then
    echo "run-in-netns: the network tests need root to make their own namespace" >&2
    exit 1
  fi
  exec unshare --mount --net --fork env KESTRELON_NETNS=1 "$0" "$@"
fi

ip link set lo up
work=$(mktemp -d)
cleanup() {
  [[ -f "$work/dnsmasq.pid" ]] && kill "$(cat "$work/dnsmasq.pid")" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat >"$work/hosts" <<'HOSTS'
127.0.0.1 localhost
127.0.0.2 known.test
HOSTS
echo "nameserver 127.0.0.1" >"$work/resolv.conf"
echo "hosts: files dns" >"$work/nsswitch.conf"
mount --bind "$work/hosts" /etc/hosts
mount --bind "$work/resolv.conf" /etc/resolv.conf
mount --bind "$work/nsswitch.conf" /etc/nsswitch.conf

dnsmasq --no-resolv --no-hosts --no-poll --bind-interfaces --listen-address=127.0.0.1 \
  --local=/test/ --address=/dns.test/127.0.0.3 --user=root --group=root \
  --pid-file="$work/dnsmasq.pid" --log-facility=/dev/null
for _ in $(seq 1 50); do
  getent hosts dns.test >/dev/null 2>&1 && break
  sleep 0.1
done

"$@"

#!/usr/bin/env python3
"""Answer times of both hosts while slow or idle clients hold connections.

Starts `quarvel --browser` (its combiner bridge on a free port too), opens
the load against one host, then sends ROUNDS ordinary requests one after the
other and prints their median and longest answer times (a request not
answered within 20 s counts as 20 s), and the host's resident memory then.
Loads:
  trickle N   N connections sending a request head one byte every 300 ms
  idle N      N connections that send nothing

    python3 bench/hosts/slow_clients.py BINARY browser|bridge trickle|idle N [ROUNDS]
"""
import http.client
import os
import re
import resource
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def main():
    binary, which, kind, count = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 10
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 3 * count + 1000), hard))
    bridge_port = free_port()
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, TMPDIR=tmp, HOME=tmp, XDG_CONFIG_HOME=tmp + "/c", XDG_STATE_HOME=tmp + "/s",
                   QUARVEL_COMBINER_PORT=str(bridge_port), DISPLAY="", WAYLAND_DISPLAY="")
        host = subprocess.Popen([binary, "--browser", "--no-open", "--port", "0"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        try:
            m = re.search(r"127\.0\.0\.1:(\d+)/\?token=(\w+)", host.stdout.readline())
            port, token = int(m.group(1)), m.group(2)
            target = port if which == "browser" else bridge_port
            time.sleep(0.5)  # the bridge starts with the host's start hook
            head = b"POST /x HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: " + b"a" * 2000
            conns, stop = [], threading.Event()
            for _ in range(count):
                s = socket.create_connection(("127.0.0.1", target))
                conns.append([s, 0])

            def trickle():
                while not stop.is_set():
                    for c in conns:
                        try:
                            c[0].send(head[c[1] % len(head):][:1])
                            c[1] += 1
                        except OSError:
                            try:
                                c[0].close()
                                c[0], c[1] = socket.create_connection(("127.0.0.1", target)), 0
                            except OSError:
                                pass
                    stop.wait(0.3)

            if kind == "trickle":
                threading.Thread(target=trickle, daemon=True).start()
            time.sleep(1)
            times = []
            for _ in range(rounds):
                start = time.monotonic()
                try:
                    c = http.client.HTTPConnection("127.0.0.1", target, timeout=20)
                    if which == "browser":
                        c.request("POST", "/rpc/GetAppVersion", body="[]", headers={"X-Quarvel-Token": token})
                    else:
                        c.request("POST", "/apply", body='{"filePath":"/x.pdf","groupSize":4}',
                                  headers={"Host": f"127.0.0.1:{bridge_port}"})
                    c.getresponse().read()
                    c.close()
                    times.append(time.monotonic() - start)
                except OSError:
                    times.append(20.0)
                time.sleep(0.2)
            stop.set()
            with open(f"/proc/{host.pid}/status") as status:
                rss = next(int(line.split()[1]) for line in status if line.startswith("VmRSS:"))
            print(f"{which} {kind} {count}: median {statistics.median(times) * 1000:.1f} ms, "
                  f"longest {max(times) * 1000:.1f} ms, host memory {rss / 1024:.0f} MiB")
        finally:
            host.terminate()
            host.wait(30)


if __name__ == "__main__":
    main()

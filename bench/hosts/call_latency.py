#!/usr/bin/env python3
"""Latency of backend calls on the browser host under concurrent load.

Starts `quarvel --browser` (the build's binary unless given), sends REQUESTS
calls of GetAppVersion from CONCURRENCY threads, each on a new connection, and
prints how many were answered and the median and 99th percentile latency.

    python3 bench/hosts/call_latency.py [build/quarvel] [REQUESTS] [CONCURRENCY]
"""
import http.client
import os
import re
import subprocess
import sys
import tempfile
import threading
import time


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else "build/quarvel"
    total = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    concurrency = int(sys.argv[3]) if len(sys.argv) > 3 else 20
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, TMPDIR=tmp, HOME=tmp)
        host = subprocess.Popen([binary, "--browser", "--no-open", "--port", "0"],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env, text=True)
        try:
            m = re.search(r"127\.0\.0\.1:(\d+)/\?token=(\w+)", host.stdout.readline())
            port, token = int(m.group(1)), m.group(2)
            latencies, failures = [], []
            lock = threading.Lock()
            todo = iter(range(total))

            def worker():
                while True:
                    with lock:
                        if next(todo, None) is None:
                            return
                    start = time.monotonic()
                    try:
                        c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
                        c.request("POST", "/rpc/GetAppVersion", body="[]",
                                  headers={"X-Quarvel-Token": token, "Connection": "close"})
                        ok = c.getresponse().status == 200
                        c.close()
                    except OSError as e:
                        ok = False
                    with lock:
                        (latencies if ok else failures).append(time.monotonic() - start)

            threads = [threading.Thread(target=worker) for _ in range(concurrency)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
            latencies.sort()
            pct = lambda p: latencies[min(len(latencies) - 1, int(p * len(latencies)))] * 1000
            print(f"answered {len(latencies)}/{total}, failed {len(failures)}, "
                  f"p50 {pct(0.5):.1f} ms, p99 {pct(0.99):.1f} ms")
        finally:
            host.terminate()
            host.wait(timeout=20)


if __name__ == "__main__":
    main()

// Load and abuse test of the browser host (`quarvel --browser`), run by the
// test command: hostile requests each get their refusal, a second host on the
// same port fails to start, 1,000 mixed requests at concurrency 20 are all
// answered, the host's memory stays within a bound, and the host is alive and
// ends cleanly afterwards. The combiner bridge of the same program gets the
// same treatment: hostile requests refused, 1,000 at concurrency 20 answered,
// a hand-over still waiting at the end answered before the host exits.
// Loopback only; every loop and wait is bounded.
//
//   node tests/abuse/browser_host_abuse.mjs BUILD_DIR [CHECK_NAME...]
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const MiB = 1024 * 1024;
const ANSWER_MS = 20_000; // longest wait for any one answer
const build = resolve(process.argv[2] ?? "build");
const only = process.argv.slice(3);
const binary = join(build, "quarvel");

// ---- the host under test ----

// Every host started, so that none outlives this script whatever happens.
const started = new Set();
process.on("exit", () => {
  for (const proc of started) if (proc.exitCode === null && proc.signalCode === null) proc.kill("SIGKILL");
});

// The combiner bridge listens on `combinerPort` (0: any free port, so that a
// host here never takes the real port of a program the user runs).
function startHost({ port = 0, token = `t${Math.random().toString(36).slice(2)}`, combinerPort = 0 } = {}) {
  const dir = mkdtempSync(join(tmpdir(), "quarvel-abuse-"));
  const proc = spawn(binary, ["--browser", "--no-open", "--port", String(port), "--token", token], {
    env: {
      ...process.env,
      TMPDIR: dir,
      HOME: dir,
      XDG_CONFIG_HOME: join(dir, "config"),
      XDG_DATA_HOME: join(dir, "data"),
      QUARVEL_COMBINER_PORT: String(combinerPort),
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  started.add(proc);
  let out = "";
  let err = "";
  proc.stderr.on("data", (d) => (err += String(d)));
  const exited = new Promise((done) => proc.once("exit", (code, signal) => done({ code, signal })));
  const listening = new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error(`no address printed within 15 s: ${out} ${err}`)), 15_000);
    proc.stdout.on("data", (d) => {
      out += String(d);
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) {
        clearTimeout(timer);
        ok(Number(m[1]));
      }
    });
    exited.then(({ code, signal }) => {
      clearTimeout(timer);
      fail(new Error(`host ended (${code ?? signal}) before printing its address: ${err.trim()}`));
    });
  });
  const host = {
    token,
    dir,
    proc,
    exited,
    stderr: () => err,
    port: 0,
    alive: () => proc.exitCode === null && proc.signalCode === null,
    hostHeader: () => `127.0.0.1:${host.port}`,
    // Ends the host with SIGTERM; resolves with how it ended.
    async stop() {
      if (host.alive()) {
        proc.kill("SIGTERM");
        const timer = setTimeout(() => proc.kill("SIGKILL"), 10_000);
        const how = await exited;
        clearTimeout(timer);
        rmSync(dir, { recursive: true, force: true });
        return how;
      }
      rmSync(dir, { recursive: true, force: true });
      return exited;
    },
  };
  return listening.then(
    (p) => {
      host.port = p;
      return host;
    },
    async (e) => {
      await host.stop();
      throw e;
    },
  );
}

// A TCP port that was free a moment ago on 127.0.0.1.
function freePort() {
  return new Promise((ok, fail) => {
    const server = net.createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => ok(port));
    });
  });
}

// Runs `body` against a fresh host and stops the host however it ends.
async function withHost(body, options = {}) {
  const host = await startHost(options);
  try {
    await body(host);
  } finally {
    await host.stop();
  }
}

// Resident and peak memory of a process in bytes (Linux /proc).
function memoryOf(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const kb = (key) => Number(new RegExp(`^${key}:\\s+(\\d+) kB`, "m").exec(status)?.[1] ?? NaN) * 1024;
  return { rss: kb("VmRSS"), peak: kb("VmHWM") };
}

// ---- raw HTTP over one socket (full control of every header) ----

// Sends one request and reads the answer until the server closes the
// connection. `body` is a string/Buffer, or {size, chunk} to stream `size`
// bytes without holding them (the upload stops once an answer begins).
// Resolves {status, headers, length, body (first 1 MiB)} or {error}.
function rawRequest(port, { method = "GET", path = "/", headers = {}, body, timeoutMs = ANSWER_MS }) {
  return new Promise((done) => {
    const socket = net.connect({ host: "127.0.0.1", port });
    const chunks = [];
    let kept = 0;
    let total = 0;
    let finished = false;
    const finish = (result) => {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      socket.destroy();
      done(result);
    };
    const timer = setTimeout(() => finish({ error: "no answer in time" }), timeoutMs);
    const parse = () => {
      const all = Buffer.concat(chunks);
      const end = all.indexOf("\r\n\r\n");
      if (end < 0) return null;
      const head = all.subarray(0, end).toString("latin1").split("\r\n");
      const status = Number(/^HTTP\/1\.[01] (\d{3})/.exec(head[0])?.[1] ?? NaN);
      const hdrs = {};
      for (const line of head.slice(1)) {
        const i = line.indexOf(":");
        if (i > 0) hdrs[line.slice(0, i).trim().toLowerCase()] = line.slice(i + 1).trim();
      }
      return { status, headers: hdrs, length: total - end - 4, body: all.subarray(end + 4) };
    };
    socket.on("data", (d) => {
      total += d.length;
      if (kept < MiB + 64 * 1024) {
        chunks.push(d);
        kept += d.length;
      }
    });
    socket.on("end", () => finish(parse() ?? { error: "connection closed without an answer" }));
    socket.on("error", (e) => finish(parse() ?? { error: e.code ?? String(e) }));
    const streamed = body && typeof body === "object" && !Buffer.isBuffer(body) ? body : null;
    const payload = streamed ? null : body === undefined ? null : Buffer.from(body);
    const lines = [`${method} ${path} HTTP/1.1`, "Connection: close"];
    const all = { ...headers };
    if (payload) all["Content-Length"] = String(payload.length);
    if (streamed) all["Content-Length"] = String(streamed.size);
    for (const [k, v] of Object.entries(all)) {
      for (const one of Array.isArray(v) ? v : [v]) lines.push(`${k}: ${one}`);
    }
    socket.write(lines.join("\r\n") + "\r\n\r\n");
    if (payload) socket.write(payload);
    if (streamed) {
      let sent = 0;
      const pump = () => {
        while (!finished && total === 0 && sent < streamed.size && !socket.destroyed) {
          const n = Math.min(streamed.chunk.length, streamed.size - sent);
          sent += n;
          if (!socket.write(streamed.chunk.subarray(0, n))) {
            socket.once("drain", pump);
            return;
          }
        }
      };
      // A host that refuses by the head alone answers before the body is
      // sent; give it that moment, so that its answer is read before the
      // connection is torn down under a body it will not read.
      socket.on("connect", () => setTimeout(pump, 500));
    }
  });
}

// A request that carries the token (header) and the right Host header.
function call(host, name, args = [], extra = {}) {
  return rawRequest(host.port, {
    method: "POST",
    path: `/rpc/${name}`,
    headers: { Host: host.hostHeader(), "X-Quarvel-Token": host.token, "Content-Type": "application/json", ...extra },
    body: JSON.stringify(args),
  });
}
function get(host, path, extra = {}) {
  return rawRequest(host.port, { path, headers: { Host: host.hostHeader(), "X-Quarvel-Token": host.token, ...extra } });
}

// ---- checks ----

class CheckFailure extends Error {}
function expect(condition, text) {
  if (!condition) throw new CheckFailure(text);
}
function describe(r) {
  return r.error ? `no answer (${r.error})` : `${r.status}, ${r.length} bytes`;
}
async function expectAlive(host, when) {
  expect(host.alive(), `the host died ${when}: ${host.stderr().trim().slice(-500)}`);
  const r = await call(host, "GetAppVersion");
  expect(r.status === 200 && /"ok":\s*true/.test(r.body.toString("utf8")), `the host does not answer ${when}: ${describe(r)}`);
}

// Sends each case [label, method, path, headers, wanted status]; a refused
// request must not be handed the token's cookie either.
async function expectStatuses(host, cases) {
  const wrong = [];
  for (const [label, method, path, headers, want] of cases) {
    const r = await rawRequest(host.port, { method, path, headers, body: method === "POST" ? "[]" : undefined });
    if (r.status !== want) wrong.push(`${label}: want ${want}, got ${describe(r)}`);
    if (want === 403 && r.status === 403 && r.headers["set-cookie"]) wrong.push(`${label}: refused but set a cookie`);
  }
  expect(wrong.length === 0, wrong.join("; "));
}

// The first script and the largest asset the page loads, found from index.html.
async function assets(host) {
  const index = await get(host, "/");
  expect(index.status === 200, `index: ${describe(index)}`);
  const paths = [...index.body.toString("utf8").matchAll(/(?:src|href)="\.?(\/[^"]+\.(?:js|css))"/g)].map((m) => m[1]);
  expect(paths.length > 0, "index.html names no script or style");
  let largest = { path: "/", length: index.length };
  for (const p of paths) {
    const r = await get(host, p);
    expect(r.status === 200, `${p}: ${describe(r)}`);
    if (r.length > largest.length) largest = { path: p, length: r.length };
  }
  return { paths, largest };
}

// A small valid PDF of one A4 page, for the page-information and file routes.
function writeSmallPdf(file) {
  const objs = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.276 841.89] >>",
  ];
  let out = "%PDF-1.4\n";
  const offsets = [];
  objs.forEach((o, i) => {
    offsets.push(out.length);
    out += `${i + 1} 0 obj\n${o}\nendobj\n`;
  });
  const xref = out.length;
  out += `xref\n0 ${objs.length + 1}\n0000000000 65535 f \n`;
  for (const o of offsets) out += `${String(o).padStart(10, "0")} 00000 n \n`;
  out += `trailer\n<< /Size ${objs.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  writeFileSync(file, out, "latin1");
}

const checks = [
  {
    name: "refusals",
    what: "requests without the token or with a foreign Host are refused",
    async run() {
      await withHost(async (host) => {
        const own = host.hostHeader();
        const t = host.token;
        const cases = [
          ["no token: page", "GET", "/", { Host: own }, 403],
          ["no token: call", "POST", "/rpc/GetAppVersion", { Host: own }, 403],
          ["no token: events", "GET", "/events", { Host: own }, 403],
          ["no token: operations", "GET", "/operations", { Host: own }, 403],
          ["wrong token", "GET", "/operations", { Host: own, "X-Quarvel-Token": t + "x" }, 403],
          ["token of another length", "GET", `/operations?token=${t.slice(1)}`, { Host: own }, 403],
          ["wrong token cookie", "GET", "/operations", { Host: own, Cookie: `quarvel_token=${t.slice(0, -1)}0` }, 403],
          ["foreign Host", "GET", "/operations", { Host: "evil.example", "X-Quarvel-Token": t }, 403],
          ["foreign Host with our port", "GET", "/operations", { Host: `evil.example:${host.port}`, "X-Quarvel-Token": t }, 403],
          ["loopback Host, other port", "GET", "/operations", { Host: `127.0.0.1:${host.port + 1}`, "X-Quarvel-Token": t }, 403],
          ["no Host", "GET", "/operations", { "X-Quarvel-Token": t }, 403],
          // The sound requests beside them pass.
          ["token in the address", "GET", `/operations?token=${t}`, { Host: own }, 200],
          ["token cookie", "GET", "/operations", { Host: own, Cookie: `a=b; quarvel_token=${t}` }, 200],
        ];
        await expectStatuses(host, cases);
        await expectAlive(host, "after the refusals");
      });
    },
  },
  {
    name: "foreign-origin",
    what: "requests with a foreign Origin are refused even with the token; the host's own Origin passes",
    async run() {
      await withHost(async (host) => {
        const own = host.hostHeader();
        const t = host.token;
        const cases = [
          ["foreign Origin with the token: call", "POST", "/rpc/GetAppVersion", { Host: own, "X-Quarvel-Token": t, Origin: "http://evil.example" }, 403],
          ["foreign Origin with the token: page", "GET", `/?token=${t}`, { Host: own, Origin: "https://evil.example" }, 403],
          ["foreign Origin with the cookie", "GET", "/operations", { Host: own, Cookie: `quarvel_token=${t}`, Origin: "http://localhost:1" }, 403],
          ["null Origin with the token", "POST", "/rpc/GetAppVersion", { Host: own, "X-Quarvel-Token": t, Origin: "null" }, 403],
          ["own Origin with the token", "POST", "/rpc/GetAppVersion", { Host: own, "X-Quarvel-Token": t, Origin: `http://${own}` }, 200],
          ["localhost Host and Origin", "POST", "/rpc/GetAppVersion", { Host: `localhost:${host.port}`, "X-Quarvel-Token": t, Origin: `http://localhost:${host.port}` }, 200],
        ];
        await expectStatuses(host, cases);
        await expectAlive(host, "after the foreign origins");
      });
    },
  },
  {
    name: "deep-json",
    what: "a deeply nested JSON body of 200 KB with the token is refused and the host lives",
    async run() {
      await withHost(async (host) => {
        const depth = 100 * 1024;
        for (const body of ["[".repeat(depth) + "]".repeat(depth), `[${'{"a":'.repeat(40000)}1${"}".repeat(40000)}]`]) {
          const r = await rawRequest(host.port, {
            method: "POST",
            path: "/rpc/MakeCoverQuiet",
            headers: { Host: host.hostHeader(), "X-Quarvel-Token": host.token, "Content-Type": "application/json" },
            body,
          });
          expect(r.status >= 400 && r.status < 500, `want a 4xx refusal, got ${describe(r)}`);
          await expectAlive(host, "after a deeply nested body");
        }
      });
    },
  },
  {
    name: "huge-body",
    what: "a 100 MB body is refused with 413, and its memory is not kept",
    async run() {
      await withHost(async (host) => {
        await expectAlive(host, "at start");
        const before = memoryOf(host.proc.pid);
        const chunk = Buffer.alloc(MiB, "[");
        const r = await rawRequest(host.port, {
          method: "POST",
          path: "/rpc/GetPageInfo",
          headers: { Host: host.hostHeader(), "X-Quarvel-Token": host.token, "Content-Type": "application/json" },
          body: { size: 100 * MiB, chunk },
          timeoutMs: 60_000,
        });
        expect(r.status === 413, `want 413, got ${describe(r)}`);
        await expectAlive(host, "after a 100 MB body");
        const after = memoryOf(host.proc.pid);
        expect(after.peak - before.rss < 80 * MiB, `peak memory grew by ${((after.peak - before.rss) / MiB).toFixed(0)} MiB for one refused body`);
      });
    },
  },
  {
    name: "many-ranges",
    what: "a Range header of 2,500 ranges does not multiply the answer, and the host lives",
    async run() {
      await withHost(async (host) => {
        const { largest } = await assets(host);
        const ranges = Array.from({ length: 2500 }, () => "0-").join(",");
        const r = await get(host, largest.path, { Range: `bytes=${ranges}` });
        expect(!r.error && [200, 206, 416].includes(r.status), `want 200, 206 or 416, got ${describe(r)}`);
        expect(r.length <= largest.length + 4096, `answer of ${r.length} bytes for an asset of ${largest.length}`);
        await expectAlive(host, "after 2,500 ranges");
        // One ordinary range still works.
        const one = await get(host, largest.path, { Range: "bytes=0-99" });
        expect(one.status === 206 && one.length === 100, `one range: ${describe(one)}`);
      });
    },
  },
  {
    name: "events-and-calls",
    what: "40 open event streams do not starve calls",
    async run() {
      const host = await startHost();
      const streams = [];
      try {
        const opened = await Promise.all(
          Array.from({ length: 40 }, () =>
            new Promise((ok) => {
              const s = net.connect({ host: "127.0.0.1", port: host.port });
              streams.push(s);
              let head = "";
              const timer = setTimeout(() => ok(false), ANSWER_MS);
              s.on("data", (d) => {
                head += String(d);
                if (head.includes("\r\n\r\n")) {
                  clearTimeout(timer);
                  ok(/^HTTP\/1\.1 200/.test(head) && /text\/event-stream/i.test(head));
                }
              });
              s.on("error", () => ok(false));
              s.write(`GET /events HTTP/1.1\r\nHost: ${host.hostHeader()}\r\nX-Quarvel-Token: ${host.token}\r\n\r\n`);
            }),
          ),
        );
        expect(opened.every(Boolean), `${opened.filter((x) => !x).length} of 40 event streams did not open`);
        const calls = await Promise.all(Array.from({ length: 10 }, () => call(host, "GetAppVersion")));
        const unanswered = calls.filter((r) => r.status !== 200);
        expect(unanswered.length === 0, `${unanswered.length} of 10 calls unanswered with 40 streams open: ${unanswered.map(describe).join(", ")}`);
      } finally {
        for (const s of streams) s.destroy();
        await host.stop();
      }
    },
  },
  {
    name: "second-host",
    what: "a second host on the same port fails to start, and the first keeps answering",
    async run() {
      await withHost(async (host) => {
        let second = null;
        try {
          second = await startHost({ port: host.port });
        } catch (e) {
          expect(/127\.0\.0\.1:\d+/.test(String(e.message)), `the second host failed without naming the address: ${e.message}`);
        }
        if (second) {
          await second.stop();
          throw new CheckFailure(`a second host started on port ${host.port}`);
        }
        const answers = await Promise.all(Array.from({ length: 20 }, () => call(host, "GetAppVersion")));
        expect(answers.every((r) => r.status === 200), `the first host answered ${answers.map((r) => r.status).join(",")}`);
      });
    },
  },
  {
    name: "clean-end",
    what: "after serving requests and with an event stream open, SIGTERM ends the host in order (exit 0)",
    async run() {
      const host = await startHost();
      const stream = net.connect({ host: "127.0.0.1", port: host.port });
      try {
        stream.on("error", () => {});
        stream.write(`GET /events HTTP/1.1\r\nHost: ${host.hostHeader()}\r\nX-Quarvel-Token: ${host.token}\r\n\r\n`);
        await expectAlive(host, "at start");
      } finally {
        const how = await host.stop();
        stream.destroy();
        expect(how.code === 0, `the host ended with ${how.code ?? how.signal}, not 0`);
      }
    },
  },
  {
    name: "load",
    what: "1,000 mixed requests at concurrency 20 are all answered; memory stays within bounds",
    async run() {
      await withHost(async (host) => {
        const pdf = join(host.dir, "page.pdf");
        writeSmallPdf(pdf);
        const info = await call(host, "GetPageInfo", [pdf]);
        expect(info.status === 200 && /"ok":\s*true/.test(info.body.toString("utf8")), `GetPageInfo: ${describe(info)} ${info.body}`);
        const { paths } = await assets(host);
        const q = encodeURIComponent(pdf);
        // [send, the answer it must get]
        const status = (want) => (r) => r.status === want;
        const failedCall = (r) => [200, 400, 404].includes(r.status) && /"ok":\s*false/.test(r.body.toString("utf8"));
        const kinds = [
          [() => get(host, "/"), status(200)],
          [() => get(host, paths[0]), status(200)],
          [() => get(host, "/operations"), status(200)],
          [() => call(host, "GetAppVersion"), status(200)],
          [() => call(host, "CalcThickness", [320, 0.1, true]), status(200)],
          [() => call(host, "GetPageInfo", [pdf]), status(200)],
          // Files are never read by range: those addresses are not there.
          [() => get(host, `/pdf-file/size?path=${q}`), status(404)],
          [() => get(host, `/pdf-file/bytes?path=${q}&start=0&end=64`), status(404)],
          [() => get(host, `/page-image?path=${q}&page=1&w=40`), status(200)],
          [() => get(host, `/page-image?path=${encodeURIComponent("/etc/passwd")}&page=1&w=40`), status(403)],
          [() => call(host, "NoSuchOperation"), failedCall],
          [() => call(host, "CalcThickness", "not an array"), failedCall],
          [() => rawRequest(host.port, { path: "/operations", headers: { Host: host.hostHeader() } }), status(403)],
          [() => get(host, "/no/such/file.js"), status(404)],
        ];
        const total = 1000;
        const concurrency = 20;
        let next = 0;
        const wrong = [];
        const times = [];
        const worker = async () => {
          while (next < total) {
            const i = next++;
            const [send, sound] = kinds[i % kinds.length];
            const t0 = process.hrtime.bigint();
            const r = await send();
            times.push(Number(process.hrtime.bigint() - t0) / 1e6);
            if (r.error || !sound(r)) wrong.push(`#${i} (kind ${i % kinds.length}): got ${describe(r)}`);
          }
        };
        await Promise.all(Array.from({ length: concurrency }, worker));
        expect(times.length === total, `${times.length} of ${total} requests sent`);
        expect(wrong.length === 0, `${wrong.length} of ${total} wrong: ${wrong.slice(0, 5).join("; ")}`);
        times.sort((a, b) => a - b);
        const mem = memoryOf(host.proc.pid);
        console.log(
          `    p50 ${times[total / 2].toFixed(1)} ms, p99 ${times[Math.floor(total * 0.99)].toFixed(1)} ms, ` +
            `max ${times[total - 1].toFixed(1)} ms; host memory ${(mem.rss / MiB).toFixed(0)} MiB, peak ${(mem.peak / MiB).toFixed(0)} MiB`,
        );
        expect(mem.peak < 256 * MiB, `host peak memory ${(mem.peak / MiB).toFixed(0)} MiB`);
        await expectAlive(host, "after the load");
      });
    },
  },
];

// ---- the combiner bridge ----

// A request to the bridge; the Host header is the bridge's own unless given.
function bridgeRequest(port, { method = "POST", path = "/apply", headers = {}, body } = {}) {
  return rawRequest(port, {
    method,
    path,
    headers: { Host: `127.0.0.1:${port}`, "Content-Type": "application/json", ...headers },
    body,
  });
}

// Requests the combiner never sends, each with the answer it must get (none
// reaches a page, so each is answered at once).
function hostileBridgeRequests(port, dir) {
  const pdf = join(dir, "page.pdf");
  writeSmallPdf(pdf);
  const apply = (o) => JSON.stringify({ filePath: pdf, groupSize: 3, ...o });
  const is = (status, text) => (r) => r.status === status && (!text || r.body.toString("utf8") === `${text}\n`);
  return [
    ["foreign Origin", () => bridgeRequest(port, { headers: { Origin: "http://evil.example" }, body: apply() }), is(403)],
    ["null Origin", () => bridgeRequest(port, { headers: { Origin: "null" }, body: apply() }), is(403)],
    ["rebound Host", () => bridgeRequest(port, { headers: { Host: `evil.example:${port}` }, body: apply() }), is(403)],
    ["GET", () => bridgeRequest(port, { method: "GET" }), is(405, "POST 요청만 지원합니다")],
    ["DELETE", () => bridgeRequest(port, { method: "DELETE" }), is(405, "POST 요청만 지원합니다")],
    ["other path", () => bridgeRequest(port, { path: "/apply/../etc", body: apply() }), is(404)],
    ["not JSON", () => bridgeRequest(port, { body: "{filePath:" }), is(400, "요청 형식이 올바르지 않습니다")],
    ["deep nesting", () => bridgeRequest(port, { body: "[".repeat(50000) + "]".repeat(50000) }), is(400, "요청 형식이 올바르지 않습니다")],
    ["100 KB body", () => bridgeRequest(port, { body: apply({ pad: "x".repeat(100_000) }) }), is(400, "요청 형식이 올바르지 않습니다")],
    ["huge length", () => bridgeRequest(port, { headers: { "Content-Length": "99999999999" } }), is(400)],
    ["bad length", () => bridgeRequest(port, { headers: { "Content-Length": "12, 12" } }), (r) => r.status === 400],
    ["group size 4", () => bridgeRequest(port, { body: apply({ groupSize: 4 }) }), is(400, "적용 방식은 2p 또는 3p여야 합니다")],
    ["not a .pdf", () => bridgeRequest(port, { body: apply({ filePath: "/etc/passwd" }) }), is(400, "PDF 경로가 올바르지 않습니다")],
    ["a folder", () => bridgeRequest(port, { body: apply({ filePath: `${dir}/` + ".pdf" }) }), is(400, "저장된 PDF 파일을 찾을 수 없습니다")],
    ["missing file", () => bridgeRequest(port, { body: apply({ filePath: join(dir, "gone.pdf") }) }), is(400, "저장된 PDF 파일을 찾을 수 없습니다")],
  ];
}

const bridgeChecks = [
  {
    name: "bridge-refusals",
    what: "the combiner bridge refuses each hostile request with its status and text",
    async run() {
      const combinerPort = await freePort();
      await withHost(
        async (host) => {
          mkdirSync(join(host.dir, ".pdf"), { recursive: true });
          const wrong = [];
          for (const [label, send, sound] of hostileBridgeRequests(combinerPort, host.dir)) {
            const r = await send();
            if (r.error || !sound(r)) wrong.push(`${label}: got ${describe(r)} ${r.body?.toString("utf8").slice(0, 80)}`);
            if (!r.error && r.headers["x-content-type-options"] !== "nosniff") wrong.push(`${label}: no nosniff`);
          }
          expect(wrong.length === 0, wrong.join("; "));
          await expectAlive(host, "after the bridge refusals");
        },
        { combinerPort },
      );
    },
  },
  {
    name: "bridge-load",
    what: "1,000 hostile bridge requests at concurrency 20 are all answered; the host stays alive",
    async run() {
      const combinerPort = await freePort();
      await withHost(
        async (host) => {
          mkdirSync(join(host.dir, ".pdf"), { recursive: true });
          const kinds = hostileBridgeRequests(combinerPort, host.dir);
          const total = 1000;
          let next = 0;
          let sent = 0;
          const wrong = [];
          const worker = async () => {
            while (next < total) {
              const i = next++;
              const [label, send, sound] = kinds[i % kinds.length];
              const r = await send();
              sent++;
              if (r.error || !sound(r)) wrong.push(`#${i} (${label}): got ${describe(r)}`);
            }
          };
          await Promise.all(Array.from({ length: 20 }, worker));
          expect(sent === total, `${sent} of ${total} requests sent`);
          expect(wrong.length === 0, `${wrong.length} of ${total} wrong: ${wrong.slice(0, 5).join("; ")}`);
          const mem = memoryOf(host.proc.pid);
          expect(mem.peak < 256 * MiB, `host peak memory ${(mem.peak / MiB).toFixed(0)} MiB`);
          await expectAlive(host, "after the bridge load");
        },
        { combinerPort },
      );
    },
  },
  {
    name: "bridge-end",
    what: "a hand-over still waiting for a page when the host ends is answered, and the host exits 0",
    async run() {
      const combinerPort = await freePort();
      const host = await startHost({ combinerPort });
      const pdf = join(host.dir, "page.pdf");
      writeSmallPdf(pdf);
      const pending = bridgeRequest(combinerPort, { body: JSON.stringify({ filePath: pdf, groupSize: 2 }) });
      // The request is waiting once the host still answers other requests.
      await expectAlive(host, "with a hand-over waiting");
      await new Promise((r) => setTimeout(r, 200));
      const t0 = Date.now();
      const how = await host.stop();
      const r = await pending;
      expect(how.code === 0, `the host ended with ${how.code ?? how.signal}, not 0`);
      expect(r.status === 503, `the waiting hand-over got ${describe(r)}`);
      expect(Date.now() - t0 < 8000, `the end took ${Date.now() - t0} ms`);
    },
  },
  {
    name: "bridge-second",
    what: "a second program finds the bridge port taken, runs without a bridge and says so",
    async run() {
      const combinerPort = await freePort();
      await withHost(
        async (first) => {
          await withHost(
            async (second) => {
              await expectAlive(second, "without a bridge");
              expect(
                second.stderr().includes("PDF 결합 자동 적용 수신기를 시작하지 못했습니다"),
                `no warning from the second program: ${second.stderr().trim().slice(-300)}`,
              );
            },
            { combinerPort },
          );
          const r = await bridgeRequest(combinerPort, { method: "GET" });
          expect(r.status === 405, `the first bridge answered ${describe(r)}`);
          await expectAlive(first, "after the second program");
        },
        { combinerPort },
      );
    },
  },
];
checks.push(...bridgeChecks);

let failed = 0;
const chosen = only.length ? checks.filter((c) => only.includes(c.name)) : checks;
for (const check of chosen) {
  const t0 = Date.now();
  try {
    await check.run();
    console.log(`ok   ${check.name}: ${check.what} (${Date.now() - t0} ms)`);
  } catch (e) {
    failed++;
    console.log(`FAIL ${check.name}: ${check.what}\n     ${e instanceof CheckFailure ? e.message : e.stack}`);
  }
}
console.log(`browser host abuse: ${chosen.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);

// Shared pieces of the browser tests: start the browser host in a private
// temporary folder and home, and start headless Chromium.
import { spawn, type ChildProcess } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { createServer, type AddressInfo } from "node:net";
import { join, resolve } from "node:path";
import { chromium, type Browser } from "playwright-core";

export function quarvelBinary(): string {
  const fromEnv =
    process.env.QUARVEL_BIN ?? (process.env.QUARVEL_BUILD ? join(process.env.QUARVEL_BUILD, "quarvel") : "");
  return fromEnv || resolve(__dirname, "../../build/quarvel");
}

export function chromiumPath(): string {
  return ["/usr/lib/chromium/chromium", "/usr/bin/chromium"].find((p) => existsSync(p)) ?? "/usr/bin/chromium";
}

export const CHROMIUM_FLAGS = [
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

export async function launchChromium(): Promise<Browser> {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: CHROMIUM_FLAGS, timeout: 30_000 });
}

export interface Host {
  url: string; // the page address with the token
  origin: string; // http://127.0.0.1:PORT
  port: number;
  token: string;
  dir: string; // the host's TMPDIR, HOME and configuration folder
  process: ChildProcess;
  stop(): Promise<void>;
}

export interface HostSetup {
  dialogs?: unknown[]; // answers of the file dialogs (see --script-dialogs)
  token?: string;
  // A first launch on this machine: no launched marker, so the guided tour
  // opens by itself. Otherwise the host's state folder holds the marker.
  firstLaunch?: boolean;
  // Port of the combiner bridge; by default any free port, so that a test
  // host never takes the real one from a program the user runs.
  combinerPort?: number;
  env?: Record<string, string>; // more environment of the host (e.g. CUPS_SERVER)
}

// Starts `quarvel --browser` on a free port; resolves once it prints its address.
export async function startHost(setup: HostSetup = {}): Promise<Host> {
  const dir = mkdtempSync(join(tmpdir(), "quarvel-e2e-"));
  const token = setup.token ?? `t${Math.random().toString(36).slice(2)}${Date.now().toString(36)}`;
  const args = ["--browser", "--no-open", "--port", "0", "--token", token];
  if (!setup.firstLaunch) {
    mkdirSync(join(dir, "state", "quarvel"), { recursive: true });
    writeFileSync(join(dir, "state", "quarvel", "quarvel_launched"), "Quarvel\n");
  }
  if (setup.dialogs) {
    const script = join(dir, "dialogs.json");
    writeFileSync(script, JSON.stringify(setup.dialogs));
    args.push("--script-dialogs", script);
  }
  const proc = spawn(quarvelBinary(), args, {
    env: {
      ...process.env,
      TMPDIR: dir,
      HOME: dir,
      XDG_CONFIG_HOME: join(dir, "config"),
      XDG_DATA_HOME: join(dir, "data"),
      XDG_STATE_HOME: join(dir, "state"),
      QUARVEL_COMBINER_PORT: String(setup.combinerPort ?? 0),
      // The page's update check at start asks a closed local port: it fails
      // at once and never reaches the network.
      QUARVEL_UPDATE_URL: "http://127.0.0.1:1",
      ...setup.env,
    },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let err = "";
  proc.stderr!.on("data", (d) => (err += String(d)));
  const url = await new Promise<string>((ok, fail) => {
    let out = "";
    const timer = setTimeout(() => fail(new Error(`browser host did not start: ${out} ${err}`)), 15_000);
    proc.stdout!.on("data", (d) => {
      out += String(d);
      const m = /http:\/\/127\.0\.0\.1:\d+\/\S*/.exec(out);
      if (m) {
        clearTimeout(timer);
        ok(m[0]);
      }
    });
    proc.on("exit", (code) => {
      clearTimeout(timer);
      fail(new Error(`browser host exited with ${code}: ${out} ${err}`));
    });
  });
  const parsed = new URL(url);
  const exited = new Promise<void>((done) => proc.once("exit", () => done()));
  return {
    url,
    origin: parsed.origin,
    port: Number(parsed.port),
    token,
    dir,
    process: proc,
    async stop() {
      if (proc.exitCode === null && proc.signalCode === null) {
        proc.kill("SIGTERM");
        const timer = setTimeout(() => proc.kill("SIGKILL"), 5_000);
        await exited;
        clearTimeout(timer);
      }
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// A TCP port that was free a moment ago on 127.0.0.1.
export function freePort(): Promise<number> {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address() as AddressInfo;
      server.close(() => ok(port));
    });
  });
}

// Resolves when the process has ended, or rejects after `ms`.
export function waitForExit(proc: ChildProcess, ms: number): Promise<number | null> {
  if (proc.exitCode !== null) return Promise.resolve(proc.exitCode);
  return new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error("process did not end")), ms);
    proc.once("exit", (code) => {
      clearTimeout(timer);
      ok(code);
    });
  });
}

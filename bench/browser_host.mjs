// The browser host for benchmarks: `quarvel --browser` on a free port with a
// scripted file dialog, opening nothing, and its address once it listens.

import { spawn } from "node:child_process";

/** Starts the host; resolves with the process and the page's address. */
export async function startBrowserHost(bin, dialogsFile, env) {
  const host = spawn(bin, ["--browser", "--no-open", "--port", "0", "--token", "bench", "--script-dialogs", dialogsFile], {
    stdio: ["ignore", "pipe", "inherit"],
    env,
  });
  const url = await new Promise((ok, fail) => {
    let out = "";
    host.stdout.on("data", (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:\d+\/\S*/);
      if (m) ok(m[0]);
    });
    host.on("exit", (code) => fail(new Error(`host exited with ${code}`)));
  });
  return { host, url };
}

/** Ends the host and waits until it has gone. */
export async function stopBrowserHost(host) {
  if (!host || host.exitCode !== null) return;
  const gone = new Promise((ok) => host.once("exit", ok));
  host.kill();
  await gone;
}

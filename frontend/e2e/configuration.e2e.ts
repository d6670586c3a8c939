// The configuration file at the start of the browser host: one too large to
// be ours is kept aside under another name, the page tells the user where,
// and the output controls show the defaults; a shop's own ink limit stored in
// the file is shown in 고급 설정.
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { useBrowserSession } from "./session";

const session = useBrowserSession();

describe("configuration file", () => {
  it("an oversized file is kept aside and the page says where", async () => {
    const config = session.tempDir("quarvel-config-");
    mkdirSync(join(config, "quarvel"));
    const cfg = join(config, "quarvel", "quarvel.cfg");
    const bytes = Buffer.alloc(2 << 20, 0xff);
    writeFileSync(cfg, bytes);

    const host = await session.host({ env: { XDG_CONFIG_HOME: config } });
    const page = await session.page({ width: 1400, height: 950 });
    await page.goto(host.url);
    const toast = page.locator(".toast.error").filter({ hasText: "설정 파일이 너무 커서" });
    await toast.waitFor({ timeout: 60000 });
    const kept = join(config, "quarvel", "quarvel.cfg.too-large");
    expect(await toast.textContent()).toContain(kept);

    expect(existsSync(kept)).toBe(true);
    expect(readFileSync(kept).equals(bytes)).toBe(true);
    // The start wrote a configuration of the defaults in its place.
    expect(statSync(cfg).size).toBeLessThan(100);
    await page.waitForSelector("body:not(.starting)");
    expect(await page.inputValue("#txtPaperW")).toBe("470");
  });

  it("shows the ink limit the file keeps after its thirteen fields and upload switches", async () => {
    const config = session.tempDir("quarvel-config-");
    mkdirSync(join(config, "quarvel"));
    const text = (s: string) => [Buffer.from([s.length]), Buffer.from(s)];
    const fields = Buffer.concat([
      ...text("Quarvel#"), Buffer.from([0, 0]), Buffer.alloc(8), Buffer.from([0, 1]),
      ...["470", "315", "3", "5", "210", "297"].flatMap(text),
      Buffer.from([0, 0]), Buffer.from([0, 0]), Buffer.from([0x18, 0x01, 0, 0]), // upload off, PDF/X off and no profile, 280 %
    ]);
    writeFileSync(join(config, "quarvel", "quarvel.cfg"), fields);

    const host = await session.host({ env: { XDG_CONFIG_HOME: config } });
    const page = await session.page({ width: 1400, height: 950 });
    await page.goto(host.url);
    await page.waitForSelector("body:not(.starting)");
    await page.click("#advancedHeader");
    await page.locator("#txtInkLimit").waitFor({ state: "visible" });
    await expect.poll(() => page.inputValue("#txtInkLimit")).toBe("280");
  });
});

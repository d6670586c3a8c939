// The held application configuration: loaded into the output controls at
// start, sent back with the controls' values after a cover is made.

import type { OutputElements } from "../dom";
import { configFromControls, controlsFromConfig, type AppConfig } from "./app_config";
import { readConfigControls, showConfigControls } from "./output_fields";
import { readInkLimit } from "./ink_limit";

type Call = <T = unknown>(name: string, ...args: unknown[]) => Promise<T>;

export class ConfigKeeper {
  /** The loaded configuration; null when loading failed or has not run. */
  held: AppConfig | null = null;

  constructor(
    private readonly el: OutputElements,
    private readonly call: Call,
  ) {}

  /** Loads the configuration into the controls; a failure leaves them as they are. */
  async load(): Promise<void> {
    let config: AppConfig;
    try {
      config = (await this.call<AppConfig>("LoadAppConfig")) ?? {};
    } catch (err) {
      console.warn("[output] configuration not loaded:", err);
      return;
    }
    this.held = config;
    showConfigControls(this.el, controlsFromConfig(config, readConfigControls(this.el)));
    this.el.txtInkLimit.value = String(readInkLimit(config.inkLimitPercent));
  }

  /** Sends the configuration with the controls' values; neither waited for nor reported. */
  save(): void {
    const config = { ...configFromControls(this.held, readConfigControls(this.el)), inkLimitPercent: readInkLimit(this.el.txtInkLimit.value) };
    if (this.held) this.held = config;
    this.call("SaveAppConfig", config).catch((err) => console.warn("[output] configuration not saved:", err));
  }
}

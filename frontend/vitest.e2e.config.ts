// Browser tests: e2e/*.e2e.ts, run one file at a time against the browser
// host (scripts/e2e.sh sets QUARVEL_BIN).
import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["e2e/**/*.e2e.ts"],
    environment: "node",
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 60_000,
    teardownTimeout: 15_000,
  },
});

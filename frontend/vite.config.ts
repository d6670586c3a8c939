// Builds the interface into dist/: the main page, the help page, and PDF.js's
// worker and decoder modules in dist/pdfjs-wasm/ (served beside the page).
import { cpSync, mkdirSync, readdirSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

const here = dirname(fileURLToPath(import.meta.url));
const pdfjs = resolve(here, "node_modules/pdfjs-dist");

function copyPdfjsFiles(): Plugin {
  return {
    name: "copy-pdfjs-files",
    apply: "build",
    closeBundle() {
      const out = resolve(here, "dist/pdfjs-wasm");
      mkdirSync(out, { recursive: true });
      cpSync(resolve(pdfjs, "build/pdf.worker.min.mjs"), resolve(out, "pdf.worker.min.mjs"));
      for (const name of readdirSync(resolve(pdfjs, "wasm"))) {
        cpSync(resolve(pdfjs, "wasm", name), resolve(out, name));
      }
    },
  };
}

export default defineConfig({
  base: "./",
  plugins: [copyPdfjsFiles()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    chunkSizeWarningLimit: 2000,
    rollupOptions: {
      input: {
        main: resolve(here, "index.html"),
        help: resolve(here, "help.html"),
      },
    },
  },
  test: {
    include: ["tests/**/*.test.ts"],
    environment: "node",
  },
});

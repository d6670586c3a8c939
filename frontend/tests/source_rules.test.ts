// Rules over the interface's own sources: every export of src/ is imported
// by another module (of src/, the unit tests or the browser tests). An
// export that nothing imports is either used only in its own file (it loses
// "export") or dead (it goes).
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, relative, resolve } from "node:path";
import { describe, expect, it } from "vitest";

const root = resolve(__dirname, "..");

function tsFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
    const path = join(dir, e.name);
    if (e.isDirectory()) return tsFiles(path);
    return e.name.endsWith(".ts") ? [path] : [];
  });
}

const EXPORT = /^export\s+(?:declare\s+)?(?:async\s+)?(?:abstract\s+)?(?:function\*?|const|let|class|interface|type|enum)\s+([A-Za-z_$][\w$]*)/gm;
/** `import { a, type B } from "x"`, `export { a } from "x"` and `const { a } = await import("x")`. */
const NAMED_IMPORT = /(?:import|export)\s+(?:type\s+)?(?:[\w$]+\s*,\s*)?\{([^}]*)\}\s*from\s*"([^"]+)"|\{([^}]*)\}\s*=\s*await\s+import\(\s*"([^"]+)"\s*\)/g;
/** `declare module "x" { interface A ... }`: an augmentation uses the interface it extends. */
const AUGMENTATION = /declare\s+module\s+"([^"]+)"\s*\{\s*interface\s+([\w$]+)/g;

/** Exported names of each file of src/, by path relative to the package. */
function exportsOf(files: Map<string, string>): Map<string, string[]> {
  const out = new Map<string, string[]>();
  for (const [path, text] of files) {
    if (!path.startsWith("src/")) continue;
    out.set(path, [...text.matchAll(EXPORT)].map((m) => m[1]));
  }
  return out;
}

/** "file#name" for every name some file imports from another. */
function importedNames(files: Map<string, string>): Set<string> {
  const used = new Set<string>();
  const target = (from: string, spec: string) => {
    if (!spec.startsWith(".")) return null;
    const path = relative(root, resolve(root, dirname(from), spec));
    return path.endsWith(".ts") ? path : `${path}.ts`;
  };
  for (const [path, text] of files) {
    for (const m of text.matchAll(NAMED_IMPORT)) {
      const file = target(path, m[2] ?? m[4]);
      if (!file) continue;
      for (const part of (m[1] ?? m[3]).split(",")) {
        const name = part.trim().replace(/^type\s+/, "").split(/\s+as\s+|\s*:\s*/)[0];
        if (name) used.add(`${file}#${name}`);
      }
    }
    for (const m of text.matchAll(AUGMENTATION)) {
      const file = target(path, m[1]);
      if (file) used.add(`${file}#${m[2]}`);
    }
  }
  return used;
}

function readSources(): Map<string, string> {
  const files = new Map<string, string>();
  for (const dir of ["src", "tests", "e2e"]) {
    for (const path of tsFiles(join(root, dir))) files.set(relative(root, path), readFileSync(path, "utf8"));
  }
  return files;
}

describe("source rules", () => {
  it("every export of src/ is imported somewhere else", () => {
    const files = readSources();
    const used = importedNames(files);
    const unused = [...exportsOf(files)].flatMap(([path, names]) => names.filter((n) => !used.has(`${path}#${n}`)).map((n) => `${path}: ${n}`));
    expect(unused).toEqual([]);
  });

  it("finds an export that only its own file uses, and counts each way of importing", () => {
    const files = new Map([
      ["src/a/one.ts", 'export function shared() {}\nexport const lonely = 1;\nexport interface Events {}\nexport type Kind = "x";\nconst x = lonely;'],
      ["src/b/two.ts", 'import { shared, type Kind as K } from "../a/one";\ndeclare module "../a/one" {\n  interface Events { "b:done": void }\n}'],
      ["tests/t.test.ts", 'const { shared } = await import("../src/a/one");'],
    ]);
    const used = importedNames(files);
    const unused = [...exportsOf(files)].flatMap(([path, names]) => names.filter((n) => !used.has(`${path}#${n}`)).map((n) => `${path}: ${n}`));
    expect(unused).toEqual(["src/a/one.ts: lonely"]);
  });
});

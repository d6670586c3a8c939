// The one fake backend of the unit tests: operations answered by the test's
// table (a missing one rejects as the real backend does for an unknown
// name), every call recorded.
import { vi } from "vitest";

/** Operation name -> its answer for the given arguments (a value, a promise or a throw). */
export type Answers = Record<string, (...args: unknown[]) => unknown>;

export interface FakeBackend {
  /** The call function to hand to an area, typed as the areas expect it. */
  call: <T = unknown>(name: string, ...args: unknown[]) => Promise<T>;
  /** The recording mock behind `call`. */
  mock: ReturnType<typeof vi.fn>;
  /** The answers; tests may change or add entries at any time. */
  answers: Answers;
  /** The argument lists of every call of `name`, in order. */
  calls(name: string): unknown[][];
  /** The names of every call, in order. */
  names(): string[];
}

export function fakeBackend(answers: Answers = {}): FakeBackend {
  const table: Answers = { ...answers };
  const mock = vi.fn(async (name: string, ...args: unknown[]) => {
    const answer = table[name];
    if (!answer) throw `알 수 없는 작업입니다: ${name}`;
    return answer(...args);
  });
  return {
    call: <T,>(name: string, ...args: unknown[]) => mock(name, ...args) as Promise<T>,
    mock,
    answers: table,
    calls: (name) => mock.mock.calls.filter((c) => c[0] === name).map((c) => c.slice(1)),
    names: () => mock.mock.calls.map((c) => c[0] as string),
  };
}

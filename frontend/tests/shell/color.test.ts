import { describe, expect, it } from "vitest";
import { cssColorToHex, isTransparent } from "../../src/shell/color";

describe("title bar colour texts", () => {
  it.each([
    ["#abc", "#aabbcc"],
    ["#ABC", "#aabbcc"],
    ["#F7F9FC", "#F7F9FC"], // a six-digit hash form passes unchanged
    ["rgb(247, 249, 252)", "#f7f9fc"],
    ["rgba(39, 51, 66, 0.5)", "#273342"], // alpha dropped
    ["rgb(300, -4, 12.7)", "#ff000c"], // clamped, integer part
    ["rgb(1 2 3 / 50%)", "#010203"],
    ["red", ""],
    ["#abcd", ""],
    ["hsl(0, 0%, 0%)", ""],
    ["rgb(1, 2)", ""],
    ["", ""],
  ])("%s -> %s", (input, want) => {
    expect(cssColorToHex(input)).toBe(want);
  });

  it.each([
    ["rgba(0, 0, 0, 0)", true],
    ["transparent", true],
    ["rgba(10, 20, 30, 0.5)", false],
    ["rgb(0, 0, 0)", false],
  ])("transparent(%s) = %s", (input, want) => {
    expect(isTransparent(input)).toBe(want);
  });
});

// Notices that the backend came upon before the page was there to show them
// (a configuration file too large to read, kept aside under another name):
// taken once after start-up and shown as toasts, since each tells of
// something the user would otherwise only notice as lost settings.

type Call = <T = unknown>(name: string, ...args: unknown[]) => Promise<T>;
type Show = (text: string, kind: "error") => unknown;

export async function showStartNotices(call: Call, show: Show): Promise<void> {
  let notices: unknown;
  try {
    notices = await call("TakeStartNotices");
  } catch (err) {
    console.warn("[start] notices not taken:", err);
    return;
  }
  if (!Array.isArray(notices)) return;
  for (const text of notices) {
    if (typeof text === "string" && text !== "") show(text, "error");
  }
}

// A small typed event bus for the interface's own modules. Each area declares
// its events by extending BusEvents from its own module:
//
//   declare module "../bus" {
//     interface BusEvents { "sets:changed": { count: number } }
//   }
//
// Handlers run synchronously in subscription order; a throwing handler is
// logged and does not stop the others.

// eslint-disable-next-line @typescript-eslint/no-empty-object-type
export interface BusEvents {
  // The start-up sequence has ended: the interface is usable.
  "app:ready": void;
  // The panes changed size (splitter drag, window resize): re-fit contents.
  "layout:changed": void;
  // Work from outside (a combiner hand-over) is about to replace the files and
  // sets: whatever edits or shows them (bulk dialog, tour, pre-print check)
  // ends now without applying anything. `reason` names what arrived.
  "app:end-open": { reason: string };
}

type Handler<T> = (payload: T) => void;

export class Bus {
  private handlers = new Map<keyof BusEvents, Set<Handler<never>>>();

  on<K extends keyof BusEvents>(event: K, handler: Handler<BusEvents[K]>): () => void {
    let set = this.handlers.get(event);
    if (!set) this.handlers.set(event, (set = new Set()));
    set.add(handler as Handler<never>);
    return () => set!.delete(handler as Handler<never>);
  }

  emit<K extends keyof BusEvents>(
    event: K,
    ...payload: BusEvents[K] extends void ? [] : [BusEvents[K]]
  ): void {
    for (const h of [...(this.handlers.get(event) ?? [])]) {
      try {
        (h as Handler<unknown>)(payload[0]);
      } catch (err) {
        console.error(`bus handler for ${String(event)} failed`, err);
      }
    }
  }
}

// The interface's one bus.
export const bus = new Bus();

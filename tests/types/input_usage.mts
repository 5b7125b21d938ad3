// celldelta/input imported as an ES module: the events narrow on `type`,
// and the misuses marked @ts-expect-error stay errors.
import {
  InputDecoder, readInput, queryTerminal,
  type InputEvent, type KeyEvent, type ReadInputEvent, type QueryResult, type TerminalFeatures, type ColorEvent,
} from 'celldelta/input';

const decoder = new InputDecoder({ maxPasteBytes: 1 << 20 });
const events: InputEvent[] = [...decoder.decode(new Uint8Array([0x61])), ...decoder.decode('\x1b[A'), ...decoder.flush(), ...decoder.end()];
const pending: boolean = decoder.pending;

function describe(event: InputEvent): string {
  switch (event.type) {
    case 'key': return `${event.key} ${event.ctrl} ${event.super} ${event.meta} ${event.action} ${event.text ?? ''}`;
    case 'mouse': return `${event.action} ${event.button} ${event.x + event.y} ${event.ctrl} ${event.alt} ${event.shift}`;
    case 'paste': return event.text;
    case 'focus': return String(event.focused);
    case 'unknown': return event.sequence;
    case 'mode': return `${event.mode} ${event.value} ${event.private}`;
    case 'cursor': return `${event.row} ${event.column}`;
    case 'keyboardFlags': return String(event.flags);
    case 'deviceAttributes': return event.params.join();
    case 'version': return event.text;
    case 'color': return `${event.slot} ${event.rgb[0]}`;
  }
}

const stop = readInput(null, (event: ReadInputEvent) => {
  if (event.type === 'end') void event.error?.message;
  else void describe(event);
}, { escapeTimeout: 25 });
stop.expectCursorReport();
const live: Promise<TerminalFeatures> = stop.queryTerminal({ timeout: 100 });
stop();
declare const terminalIn: { on(e: string, f: (c: unknown) => void): unknown; off(e: string, f: (c: unknown) => void): unknown };
const asked: Promise<QueryResult> = queryTerminal({ input: terminalIn, output: { write: (s: string) => s.length }, timeout: 50 });
void asked.then((result) => {
  const background: ColorEvent['rgb'] | null = result.background;
  const flags: number | null = result.kittyKeyboard;
  for (const event of result.events) void describe(event);
  return [background, flags, result.synchronizedOutput];
});
decoder.expectCursorReport();
const named: KeyEvent['key'] = 'pageup';

// @ts-expect-error: decode takes bytes or a string
decoder.decode(42);
// @ts-expect-error: events have no `name`
void ((event: KeyEvent) => event.name);
// @ts-expect-error: pending is read-only
decoder.pending = false;

// @ts-expect-error: the answers come from the terminal, not from the caller
void queryTerminal({ synchronizedOutput: true });

void [events, pending, named, live];

// celldelta/input imported as an ES module: the events narrow on `type`,
// and the misuses marked @ts-expect-error stay errors.
import { InputDecoder, readInput, type InputEvent, type KeyEvent } from 'celldelta/input';

const decoder = new InputDecoder({ maxPasteBytes: 1 << 20 });
const events: InputEvent[] = [...decoder.decode(new Uint8Array([0x61])), ...decoder.decode('\x1b[A'), ...decoder.flush(), ...decoder.end()];
const pending: boolean = decoder.pending;

function describe(event: InputEvent): string {
  switch (event.type) {
    case 'key': return `${event.key} ${event.ctrl} ${event.alt} ${event.shift} ${event.sequence}`;
    case 'mouse': return `${event.action} ${event.button} ${event.x + event.y} ${event.ctrl} ${event.alt} ${event.shift}`;
    case 'paste': return event.text;
    case 'focus': return String(event.focused);
    case 'unknown': return event.sequence;
  }
}

const stop: () => void = readInput(null, (event) => void describe(event), { escapeTimeout: 25 });
stop();
const named: KeyEvent['key'] = 'pageup';

// @ts-expect-error: decode takes bytes or a string
decoder.decode(42);
// @ts-expect-error: events have no `name`
void ((event: KeyEvent) => event.name);
// @ts-expect-error: pending is read-only
decoder.pending = false;

void [events, pending, named];

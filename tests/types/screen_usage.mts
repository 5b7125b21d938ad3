// celldelta/screen imported as an ES module: options, events narrowed by
// name, the cursor's two forms, and misuses marked @ts-expect-error.
import { Screen, type Cursor, type ScreenEndEvent, type ScreenOptions } from 'celldelta/screen';

const options: ScreenOptions = { mouse: 'click', focusEvents: true, layout: 'rgb', fps: 30, synchronized: true };
const screen = new Screen({
  ...options,
  draw(s) {
    s.buffer.clear();
    s.buffer.put(0, 0, `${s.width}x${s.height}`);
  },
});
screen.on('key', (event) => void `${event.key} ${event.ctrl} ${event.action}`);
screen.on('mouse', (event) => void (event.x + event.y));
screen.on('paste', (event) => void event.text.length);
screen.on('resize', ({ width, height }) => void (screen.renderer.width === width && screen.buffer.height === height));
screen.once('end', (event: ScreenEndEvent) => void `${event.reason} ${event.signal ?? ''}`);
screen.on('frame', () => screen.requestFrame());
screen.repaint();
const inline = new Screen({ inline: true, rows: 3 });
inline.log(`${inline.inline}`);
inline.end();
screen.title = 'app';
const shownTitle: string | null = screen.title;
const drawn: boolean = screen.progress('normal', 40) && screen.notify('done');
screen.copy('text');
screen.enableInBandResize();
screen.enableColorSchemeUpdates();
screen.on('colorScheme', (scheme) => void (scheme === 'dark'));
void shownTitle;
void drawn;
// @ts-expect-error: no such progress state
screen.progress('done');
screen.selection = { x: 1, y: 0, width: 4, height: 2 };
const copied: string = screen.buffer.text(screen.selection ?? undefined);
screen.selection = null;
void copied;
screen.on('suspend', () => void screen.suspended);
screen.on('resume', () => screen.requestFrame());
screen.cursor = { x: 3, y: 1, shape: 'bar', blink: true };
screen.cursor = null;
const cursor: Cursor = screen.cursor;
const ended: boolean = screen.ended;
void screen.queryTerminal({ timeout: 100 }).then((features) => features.synchronizedOutput);
const auto = new Screen({ synchronized: 'auto', exitOnCtrlC: false, patchConsole: false, suspendOnCtrlZ: false });
void auto.features?.then((features) => {
  if (features.kittyKeyboard !== null && !auto.synchronized) auto.enableKittyKeyboard(1 | 2);
});
auto.end();
screen.end();

// @ts-expect-error: no such event
screen.on('keys', () => {});
// @ts-expect-error: a key listener gets a key event
screen.on('key', (event: { type: 'mouse' }) => void event);
// @ts-expect-error: no such shape
screen.cursor = { shape: 'beam' };
// @ts-expect-error: the cursor as kept is read-only
screen.cursor.x = 2;
// @ts-expect-error: 'auto' is the only word synchronized takes
new Screen({ synchronized: 'yes' });
// @ts-expect-error: features may be null, when nothing was asked
void screen.features.then(() => {});
// @ts-expect-error: exitOnCtrlC is a boolean
new Screen({ exitOnCtrlC: 'yes' });
// @ts-expect-error: rows is a number
new Screen({ inline: true, rows: '3' });
// @ts-expect-error: no such layout
new Screen({ layout: 'truecolor' });
void cursor;
void ended;

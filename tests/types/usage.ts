// Uses every export of the package as its declarations describe it; the
// lines marked @ts-expect-error must stay errors, so a declaration that
// grows too loose (or turns into `any`) fails the check too.
import {
  Renderer,
  TerminalGuard,
  terminalSize,
  type CellArray,
  type CelldeltaError,
  type ColourWord,
  type RendererOptions,
  type RgbStyleWord,
  type StyleWord,
  type TerminalGuardOptions,
  type TerminalSize,
} from '../../index';

const BOLD = 1 << 16;
const WIDE_CONTINUATION = 0x110000;

const style: StyleWord = 196 | (255 << 8) | BOLD;
const cells: CellArray = new Uint32Array([0x4e2d, style, WIDE_CONTINUATION, style]);

const renderer = new Renderer(2, 1);
const width: number = renderer.width;
const height: number = renderer.height;
renderer.setRowOffset(0);
renderer.render(cells);
const update: string = renderer.renderDiff(cells);
renderer.resize(width * 2, height);
renderer.writeRaw(update);
renderer.render({ cells, width: 2, height: 1 });
const lost: number = renderer.lostFrames;
renderer.dispose();
renderer[Symbol.dispose]();
void lost;

const options: RendererOptions = { layout: 'rgb', colors: '256', synchronized: true };
const rich = new Renderer(2, 1, options);
const fewest: string = new Renderer(2, 1, { compact: true, fullWidth: true }).renderDiff(new Uint32Array(4));
void fewest;
const layout: 'basic' | 'rgb' = rich.layout;
const link: RgbStyleWord = rich.hyperlink('https://example.com/');
const red: ColourWord = 0x02000000 | 0xff0000;
rich.renderDiff(new Uint32Array([rich.grapheme('\u{1F1EF}\u{1F1F5}'), link, red, 0, WIDE_CONTINUATION, link, red, 0]));
rich.clearTexts();
void layout;

const size: TerminalSize = terminalSize();
const cols: number = size.cols;
const rows: number = size.rows;

for (const mouse of [undefined, null, true, false] as const) {
  const guard = mouse === undefined ? new TerminalGuard() : new TerminalGuard(mouse);
  const inside: TerminalSize = guard.getSize();
  const nothing: void = guard.leave();
  void [inside, nothing];
}

const everything: TerminalGuardOptions = {
  mouse: 'drag',
  altScreen: false,
  bracketedPaste: true,
  focusEvents: true,
  kittyKeyboard: 1 | 2,
};
for (const options of [{}, { mouse: true }, { mouse: 'click' }, everything] as const) {
  new TerminalGuard(options).leave();
}

function describe(error: unknown): string {
  const e = error as CelldeltaError;
  const message: string = e.message;
  const code: string = e.code;
  const cause: unknown = e.cause;
  return `${code}: ${message} ${String(cause)}`;
}

void [cols, rows, describe];

// @ts-expect-error sizes are numbers, never coerced from strings
new Renderer('2', 1);
// @ts-expect-error width is read-only
renderer.width = 3;
// @ts-expect-error a frame is a Uint32Array, not a plain array
renderer.render([0x41, style]);
// @ts-expect-error a frame is a Uint32Array, not another typed array
renderer.renderDiff(new Uint16Array(2));
// @ts-expect-error the cells of a sized frame are a Uint32Array too
renderer.render({ cells: [0x41, style], width: 1, height: 1 });
// @ts-expect-error lostFrames is read-only
renderer.lostFrames = 0;
// @ts-expect-error writeRaw takes a string
renderer.writeRaw(42);
// @ts-expect-error render returns nothing
const drawn: string = renderer.render(cells);
// @ts-expect-error the mouse flag is a boolean
new TerminalGuard(1);
// @ts-expect-error the mouse levels are click, drag and motion
new TerminalGuard({ mouse: 'hover' });
// @ts-expect-error options are the five known ones
new TerminalGuard({ mice: true });
// @ts-expect-error the keyboard flags are a number
new TerminalGuard({ kittyKeyboard: '1' });
// @ts-expect-error the layout is one of two names
new Renderer(2, 1, { layout: 'wide' });
// @ts-expect-error a colour depth is a string
new Renderer(2, 1, { colors: 256 });
// @ts-expect-error compact is a boolean
new Renderer(2, 1, { compact: 'yes' });
// @ts-expect-error the layout is read-only
rich.layout = 'basic';
// @ts-expect-error a size has cols and rows, not width
terminalSize().width;

void drawn;

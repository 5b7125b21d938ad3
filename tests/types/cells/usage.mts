// celldelta/cells by its package name from an ES module, as its declarations
// describe it; the @ts-expect-error lines must stay errors.
import { Renderer } from 'celldelta';
import {
  Attr,
  CellBuffer,
  DEFAULT_COLOR,
  WIDE_CONTINUATION,
  charWidth,
  style,
  textWidth,
  type StyleOptions,
  type StyleWord,
} from 'celldelta/cells';

const options: StyleOptions = { fg: 196, bg: DEFAULT_COLOR, bold: true };
const red: StyleWord = style(options);
const buffer = new CellBuffer(20, 2);
const next: number = buffer.put(0, 0, 'Hello, 世界', red);
buffer.put(next, 0, '!', style());
buffer.fill(0, 1, 20, 1, '─', style({ fg: 8 }) | Attr.faint);
buffer.clear();
buffer.resize(buffer.width, buffer.height + 1);
const char: string | undefined = buffer.charAt(0, 0);
const at: StyleWord | undefined = buffer.styleAt(0, 0);
const columns: 0 | 1 | 2 | 3 = charWidth(0x4e2d);
const total: number = textWidth('abc') + (WIDE_CONTINUATION === 0x110000 ? 0 : 1);
new Renderer(buffer.width, buffer.height).renderDiff(buffer.cells);
new Renderer(buffer.width, buffer.height).render(buffer);

void [char, at, columns, total];

// @ts-expect-error put takes text, not a code point
buffer.put(0, 0, 0x41);
// @ts-expect-error the cells are read-only
buffer.cells = new Uint32Array(0);
// @ts-expect-error style has no option `underlined`
style({ underlined: true });
// @ts-expect-error colours are names, hex strings or numbers
style({ fg: true });

// The rgb layout with the renderer that draws it.
const renderer = new Renderer(4, 1, { layout: 'rgb' });
const rich = new CellBuffer(4, 1, { layout: 'rgb', renderer });
rich.put(0, 0, '👩‍💻', { fg: '#abc', link: 'https://example.com/' });
rich.clearTexts();
renderer.render(rich.cells);
rich.setWrapped(0);
const pasted: string = rich.text({ x: 0, width: 2 }) + rich.text();
const wrapped: boolean = rich.isWrapped(0);
// @ts-expect-error: no such region key
rich.text({ w: 2 });
void pasted;
void wrapped;

// celldelta/ansi imported as an ES module, beside celldelta/cells; the
// misuses marked @ts-expect-error stay errors.
import { putAnsi, createTerminalWriter, TerminalWriter, type AnsiPosition, type TerminalWriterStats } from 'celldelta/ansi';
import { CellBuffer } from 'celldelta/cells';
import { Renderer } from 'celldelta';

const renderer = new Renderer(20, 2, { layout: 'rgb' });
const buffer = new CellBuffer(20, 2, { layout: 'rgb', renderer });
const at: AnsiPosition = putAnsi(buffer, 0, 0, '\x1b[1;38;2;255;0;0mred\x1b[0m');
const column: number = at.x + at.y;

const writer: TerminalWriter = createTerminalWriter({
  output: { write: (data: string) => data.length, columns: 80, rows: 24 },
  fullscreen: false,
  synchronized: 'auto',
  colors: '256',
});
writer.write('hello\n', () => writer.flush());
writer.repaint();
writer.on('resize', () => {
  const size: number = writer.columns * writer.rows;
  void size;
});
const stats: TerminalWriterStats = writer.stats;
const total: number = stats.frames + stats.bytesIn + stats.bytesOut + stats.dropped;
writer.end(() => {});

// @ts-expect-error: putAnsi takes text
putAnsi(buffer, 0, 0, 42);
// @ts-expect-error: no such colour depth
createTerminalWriter({ colors: 'millions' });
// @ts-expect-error: synchronized is a boolean or 'auto'
createTerminalWriter({ synchronized: 'yes' });
void column;
void total;

// celldelta/ansi loaded with require: the same declarations.
import ansi = require('celldelta/ansi');

const writer: ansi.TerminalWriter = ansi.createTerminalWriter();
const stats: ansi.TerminalWriterStats = writer.stats;
// @ts-expect-error: flush takes nothing
writer.flush(1);
void stats;

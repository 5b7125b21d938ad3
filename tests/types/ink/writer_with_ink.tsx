// The writer as the stdout of Ink and of log-update, as their users write
// it: no cast.
import { render, Text } from 'ink';
import { createLogUpdate } from 'log-update';
import { createTerminalWriter } from 'celldelta/ansi';

const App = () => <Text color="green">hello</Text>;

const instance = render(<App />, { stdout: createTerminalWriter() });
instance.unmount();

const writer = createTerminalWriter({ fullscreen: false });
const log = createLogUpdate(writer);
log('frame');
log.done();
const tty: boolean = writer.isTTY && writer.writable;
writer.on('resize', () => void (writer.columns + writer.rows));
void tty;

// celldelta/input loaded with require: the same declarations.
import input = require('celldelta/input');

const decoder = new input.InputDecoder();
const events: input.InputEvent[] = decoder.decode(new Uint8Array([0x78]));
// @ts-expect-error: the callback is required
input.readInput(null);
void events;

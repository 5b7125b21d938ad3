// celldelta/input as an ES module: the same objects as input.js.
import input from './index.js';

export const { InputDecoder, readInput, queryTerminal } = input;

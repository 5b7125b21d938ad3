// celldelta/input as an ES module: the same objects as input.js.
import input from './input.js';

export const { InputDecoder, readInput, queryTerminal } = input;

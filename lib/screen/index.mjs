// celldelta/screen as an ES module: the same objects as index.js.
import screen from './index.js';

export const { Screen } = screen;

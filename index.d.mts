// Types for `import`: the same declarations as for `require`, as named
// exports and as the default export.
import * as celldelta from './index.js';

export * from './index.js';
export default celldelta;

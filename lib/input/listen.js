'use strict';
// Listeners put on a stream together and taken off together, so that a
// reader that stops leaves nothing of itself on the stream.
function listen(stream, handlers) {
  const entries = Object.entries(handlers);
  for (const [event, handler] of entries) stream.on(event, handler);
  return () => {
    for (const [event, handler] of entries) stream.off(event, handler);
  };
}

module.exports = { listen };

// An uncaught error at the top of the script; the worker's own listener sees it first.
self.addEventListener('error', (event) => postMessage(`worker saw: ${event.message} at line ${event.lineno}`));
throw new RangeError('top-level trouble');

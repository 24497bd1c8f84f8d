// Tells the page it started, then never yields.
postMessage('looping');
for (;;) {}

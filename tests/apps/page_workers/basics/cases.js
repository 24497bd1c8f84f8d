// Each case answers one line.
function nextMessage(target) {
  return new Promise((resolve) => target.addEventListener('message', (event) => resolve(event), { once: true }));
}
function nextEvent(target, type) {
  return new Promise((resolve) => target.addEventListener(type, (event) => resolve(event), { once: true }));
}
function sleep(ms) { return new Promise((resolve) => setTimeout(resolve, ms)); }

const cases = [
  ['echo', async () => {
    const worker = new Worker('/echo.js', { name: 'first' });
    worker.postMessage(new Map([['a', 1]]));
    const { data } = await nextMessage(worker);
    worker.terminate();
    return `${data.name} ${data.isMap} ${JSON.stringify([...data.echo])}`;
  }],
  ['a looping worker terminated', async () => {
    const worker = new Worker('/loop.js');
    const { data } = await nextMessage(worker);
    worker.terminate();
    // The page's own thread was never held up, and a terminated worker says nothing more.
    let heard = false;
    worker.onmessage = () => { heard = true; };
    await sleep(50);
    return `${data}, terminated, heard after: ${heard}`;
  }],
  ['uncaught error', async () => {
    const worker = new Worker('/throws.js');
    const [error, message] = await Promise.all([nextEvent(worker, 'error'), nextMessage(worker)]);
    error.preventDefault();
    return `${error.constructor.name} "${error.message}" ${error.filename.replace(/^.*\//, '')}:${error.lineno} cancelable=${error.cancelable}; ${message.data}`;
  }],
  ['importScripts', async () => {
    const worker = new Worker('/imports.js');
    const { data } = await nextMessage(worker);
    return data;
  }],
  ['another origin refused', async () => {
    const worker = new Worker(`${OTHER}/echo.js`);
    const event = await nextEvent(worker, 'error');
    return `${event.constructor.name} ${event.type}`;
  }],
  ['a script that is missing', async () => {
    const worker = new Worker('/missing.js');
    const event = await nextEvent(worker, 'error');
    return `${event.constructor.name} ${event.type}`;
  }],
  ['bad arguments', async () => {
    const lines = [];
    for (const run of [() => new Worker(), () => new Worker('http://[bad'), () => new Worker('/echo.js', { type: 'shared' }),
                       () => Worker(), () => Worker.prototype.postMessage.call({}, 1), () => new Worker('/echo.js').postMessage()]) {
      try { run(); lines.push('no error'); } catch (e) { lines.push(e.name); }
    }
    return lines.join(' ');
  }],
];

async function runCases() {
  const lines = [];
  for (const [name, run] of cases) {
    try {
      lines.push(`${name}: ${await run()}`);
    } catch (e) {
      lines.push(`${name}: threw ${e && e.name}: ${e && e.message}`);
    }
  }
  return lines;
}

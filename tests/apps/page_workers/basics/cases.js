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
  ['the global', async () => {
    const worker = new Worker('/global.js', { name: 'described' });
    const { data } = await nextMessage(worker);
    return data.join(' | ');
  }],
  ['ports, buffers and close()', async () => {
    const worker = new Worker('/ports.js');
    const channel = new MessageChannel();
    const buffer = new ArrayBuffer(8);
    let after = 'nothing after close';
    worker.onmessage = (event) => { after = event.data; };
    worker.postMessage({ buffer }, [channel.port2, buffer]);
    const { data } = await nextMessage(channel.port1.start() || channel.port1);
    await sleep(50);
    return `${data}; the page's buffer now ${buffer.byteLength}; ${after}`;
  }],
  ['blob: and data: scripts', async () => {
    const blobUrl = URL.createObjectURL(new Blob(['postMessage(`blob ${self.origin === location.origin}`)'], { type: 'text/javascript' }));
    const fromBlob = (await nextMessage(new Worker(blobUrl))).data;
    const fromData = (await nextMessage(new Worker('data:text/javascript,postMessage(`data ${self.origin}`)'))).data;
    return `${fromBlob}, ${fromData}`;
  }],
  ['a module worker', async () => (await nextMessage(new Worker('/module.js', { type: 'module' }))).data],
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

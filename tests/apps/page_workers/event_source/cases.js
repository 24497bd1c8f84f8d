// Each case answers one line.
function eventsOf(source, count) {
  // The first `count` events (open, error, messages of any type), described.
  return new Promise((resolve) => {
    const seen = [];
    const note = (text) => {
      seen.push(text);
      if (seen.length === count) { source.close(); resolve(seen); }
    };
    source.onopen = () => note(`open(${source.readyState})`);
    source.onerror = () => note(`error(${source.readyState})`);
    source.onmessage = (event) => note(`message ${JSON.stringify(event.data)} id=${event.lastEventId} ${event.origin === location.origin ? 'own' : event.origin}`);
    for (const type of ['ping', 'tagged'])
      source.addEventListener(type, (event) => note(`${type} ${JSON.stringify(event.data)} id=${event.lastEventId}`));
  });
}

const cases = [
  ['a stream and its reconnection', async () => {
    const source = new EventSource('/events');
    const start = `${source.readyState} ${source.url.replace(location.origin, '')} ${source.withCredentials}`;
    const events = await eventsOf(source, 9);
    return `${start}: ${events.join(', ')}; closed ${source.readyState}`;
  }],
  ['not an event stream', async () => (await eventsOf(new EventSource('/plain'), 1)).join(', ')],
  ['not found', async () => (await eventsOf(new EventSource('/missing'), 1)).join(', ')],
  ['another origin that allows it', async () => (await eventsOf(new EventSource(`${OTHER}/allowed`), 2)).map((line) => line.replace(OTHER, 'OTHER')).join(', ')],
  ['another origin that does not', async () => (await eventsOf(new EventSource(`${OTHER}/denied`), 1)).join(', ')],
  ['closed before it opens', async () => {
    const source = new EventSource('/events');
    let heard = 0;
    source.onopen = source.onmessage = source.onerror = () => { heard += 1; };
    source.close();
    await new Promise((resolve) => setTimeout(resolve, 100));
    return `${source.readyState} heard ${heard}`;
  }],
  ['the interface', async () => {
    const lines = [EventSource.CONNECTING, EventSource.OPEN, EventSource.CLOSED, EventSource.prototype.CLOSED,
                   Object.prototype.toString.call(EventSource.prototype), Object.getPrototypeOf(EventSource.prototype) === EventTarget.prototype];
    for (const run of [() => new EventSource(), () => new EventSource('http://[bad'), () => EventSource('/events')]) {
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

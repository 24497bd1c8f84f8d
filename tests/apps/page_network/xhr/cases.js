// The page's cases: each answers lines of what the request did; runCases() answers them all.
'use strict';
// An asynchronous request, with every event of it and of its upload in order.
function traced(method, url, setUp = () => {}, body = null) {
  return new Promise((resolve) => {
    const xhr = new XMLHttpRequest();
    const events = [];
    const note = (target) => (event) => {
      const progress = event.type === 'readystatechange' ? `${xhr.readyState}` : `${event.loaded}/${event.total}`;
      events.push(`${target}${event.type}(${progress})`);
    };
    for (const type of ['readystatechange', 'loadstart', 'progress', 'load', 'error', 'abort', 'timeout', 'loadend'])
      xhr.addEventListener(type, note(''));
    for (const type of ['loadstart', 'progress', 'load', 'error', 'abort', 'timeout', 'loadend'])
      xhr.upload.addEventListener(type, note('upload.'));
    xhr.open(method, url);
    setUp(xhr);
    xhr.addEventListener('loadend', () => resolve({xhr, events}));
    xhr.send(body);
  });
}
function thrown(fn) {
  try { fn(); return 'no error'; } catch (error) { return `${error.name}`; }
}

async function runCases() {
  const lines = [];
  {
    const {xhr, events} = await traced('GET', '/text');
    lines.push(`text events: ${events.join(' ')}`);
    lines.push(`text: ${xhr.status} ${xhr.statusText} ${JSON.stringify(xhr.responseText)} ${xhr.getResponseHeader('x-extra')} ${xhr.responseURL.endsWith('/text')}`);
    lines.push(`all headers: ${JSON.stringify(xhr.getAllResponseHeaders().replace(/^date: .*\r\n/m, ''))}`);
  }
  {
    const {xhr, events} = await traced('POST', '/echo', (x) => x.setRequestHeader('X-Mine', 'set'), 'posted');
    lines.push(`post events: ${events.join(' ')}`);
    lines.push(`post: ${xhr.responseText}`);
  }
  for (const [type, url, show] of [
    ['json', '/json', (r) => JSON.stringify(r)],
    ['arraybuffer', '/json', (r) => `${r.constructor.name} ${r.byteLength}`],
    ['blob', '/json', (r) => `${r.constructor.name} ${r.size} ${r.type}`],
    ['document', '/html', (r) => `${r.title} ${r.getElementById('p').textContent}`],
    ['text', '/json', (r) => r],
  ]) {
    const {xhr} = await traced('GET', url, (x) => { x.responseType = type; });
    lines.push(`responseType ${type}: ${show(xhr.response)}`);
  }
  {
    const {xhr, events} = await traced('GET', '/slow', (x) => { x.timeout = 100; });
    lines.push(`timeout: ${events.join(' ')} status ${xhr.status}`);
  }
  {
    const xhr = new XMLHttpRequest();
    const events = [];
    xhr.onreadystatechange = () => events.push(`readystatechange(${xhr.readyState})`);
    xhr.onabort = () => events.push('abort');
    xhr.onloadend = () => events.push('loadend');
    xhr.open('GET', '/slow');
    xhr.send();
    await new Promise((resolve) => setTimeout(resolve, 50));
    xhr.abort();
    lines.push(`abort: ${events.join(' ')} then state ${xhr.readyState}`);
  }
  {
    const {events} = await traced('GET', `${OTHER}/denied`);
    lines.push(`another origin, not allowed: ${events.join(' ')}`);
    const {xhr} = await traced('GET', `${OTHER}/exposed`);
    lines.push(`another origin, exposed: ${JSON.stringify(xhr.getAllResponseHeaders())} ${xhr.responseText}`);
  }
  {
    const xhr = new XMLHttpRequest();
    const states = [];
    xhr.onreadystatechange = () => states.push(xhr.readyState);
    xhr.open('POST', '/echo', false);
    xhr.setRequestHeader('Content-Type', 'text/x-sync');
    xhr.send('synchronously');
    lines.push(`sync: ${states.join(',')} ${xhr.status} ${xhr.responseText}`);
    const failing = new XMLHttpRequest();
    failing.open('GET', `${OTHER}/denied`, false);
    lines.push(`sync, refused: ${thrown(() => failing.send())} state ${failing.readyState}`);
    const notFound = new XMLHttpRequest();
    notFound.open('GET', '/missing', false);
    notFound.send();
    lines.push(`sync, 404: ${notFound.status} ${notFound.statusText}`);
  }
  {
    const xhr = new XMLHttpRequest();
    lines.push(`errors: ` + [
      thrown(() => xhr.send()),
      thrown(() => xhr.setRequestHeader('a', 'b')),
      thrown(() => xhr.open('GE T', '/')),
      thrown(() => xhr.open('TRACE', '/')),
      thrown(() => xhr.open('GET', 'http://[')),
      thrown(() => { xhr.open('GET', '/', false); xhr.responseType = 'json'; }),
      thrown(() => { xhr.open('GET', '/', false); xhr.timeout = 5; }),
      thrown(() => { xhr.open('GET', '/'); xhr.setRequestHeader('a b', 'c'); }),
      thrown(() => { xhr.open('GET', '/'); xhr.responseType = 'json'; return xhr.responseText; }),
    ].join(' '));
    xhr.open('GET', '/');
    xhr.setRequestHeader('Cookie', 'ignored');
    lines.push(`constants: ${[XMLHttpRequest.UNSENT, XMLHttpRequest.OPENED, XMLHttpRequest.HEADERS_RECEIVED, XMLHttpRequest.LOADING, XMLHttpRequest.DONE, xhr.DONE].join(',')}`);
  }
  return lines;
}

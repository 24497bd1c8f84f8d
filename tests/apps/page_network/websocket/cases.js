// The page's sockets: each case answers what its socket did, event by event.
'use strict';
function thrown(fn) {
  try { fn(); return 'no error'; } catch (error) { return error.name; }
}
// Opens `path`, runs `talk(socket, log)` once it is open, and answers the log once it closed.
function session(path, protocols, talk) {
  return new Promise((resolve) => {
    const log = [];
    const socket = new WebSocket(`${SERVER}${path}`, protocols);
    log.push(`state ${socket.readyState}`);
    socket.onopen = () => { log.push(`open ${socket.readyState} protocol ${JSON.stringify(socket.protocol)}`); talk(socket, log); };
    socket.onmessage = (event) => {
      const data = event.data instanceof ArrayBuffer ? `bytes ${[...new Uint8Array(event.data)].join(',')}`
        : event.data instanceof Blob ? 'a blob' : JSON.stringify(event.data);
      log.push(`message ${data}`);
      if (socket.onreply) socket.onreply(event);
    };
    socket.onerror = () => log.push('error');
    socket.onclose = (event) => {
      log.push(`close ${event.wasClean} ${event.code} ${JSON.stringify(event.reason)} state ${socket.readyState}`);
      resolve(log.join('; '));
    };
  });
}
async function runCases() {
  const lines = [];
  lines.push('echo: ' + await session('/echo', ['chat', 'other'], (socket, log) => {
    socket.binaryType = 'arraybuffer';
    const replies = [];
    socket.send('hello');
    socket.send(new Uint8Array([1, 2, 3]));
    socket.send('x'.repeat(70000));
    log.push(`buffered ${socket.bufferedAmount}`);
    let count = 0;
    socket.onreply = () => {
      if (++count === 3) { log.push(`buffered after ${socket.bufferedAmount}`); socket.close(3001, 'bye'); log.push(`closing ${socket.readyState}`); }
    };
  }));
  lines.push('fragments: ' + await session('/fragments', [], (socket) => {
    socket.send('fragments');
    socket.onreply = () => socket.close();
  }));
  lines.push('server closes: ' + await session('/server-closes', 'chat', (socket) => socket.send('close me')));
  lines.push('dropped: ' + await session('/drop', [], (socket) => socket.send('drop me')));
  lines.push('refused: ' + await session('/refuse', [], () => {}));
  lines.push('blob: ' + await session('/blob', [], (socket, log) => {
    socket.send(new Blob([new Uint8Array([7, 8])]));
    socket.onreply = async (event) => { log.push(`a ${event.data.constructor.name} of ${event.data.size}`); socket.close(1000); };
  }));
  // What the server sends and the socket cannot take fails the connection.
  for (const [name, path, ask] of [['not utf-8', '/not-utf8', 'bad text'],
                                   ['close reason not utf-8', '/bad-reason', 'bad reason'],
                                   ['too big', '/too-big', 'too big']])
    lines.push(`${name}: ` + await session(path, [], (socket) => socket.send(ask)));
  const connecting = new WebSocket(`${SERVER}/early`);
  lines.push('errors: ' + [
    thrown(() => new WebSocket('ftp://127.0.0.1/')),
    thrown(() => new WebSocket(`${SERVER}/#fragment`)),
    thrown(() => new WebSocket(`${SERVER}/`, ['a', 'a'])),
    thrown(() => new WebSocket(`${SERVER}/`, ['a b'])),
    thrown(() => new WebSocket('file:///socket')),
    thrown(() => connecting.send('early')),
    thrown(() => connecting.close(1001)),
    thrown(() => connecting.close(1000, 'x'.repeat(124))),
  ].join(' '));
  connecting.close();
  lines.push(`http is ws: ${new WebSocket(SERVER.replace('ws:', 'http:') + '/x').url.startsWith('ws:')}`);
  lines.push(`constants: ${[WebSocket.CONNECTING, WebSocket.OPEN, WebSocket.CLOSING, WebSocket.CLOSED].join(',')}`);
  return lines;
}

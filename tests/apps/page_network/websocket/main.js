// WebSocket in a page against a web socket server written here on a loopback port: the
// handshake with a protocol, text and binary messages both ways (a large one, a fragmented one
// after a ping), bufferedAmount, closes begun by the page and by the server with their codes, a
// refused handshake, a connection that drops, messages the socket cannot take (text or a close
// reason that is no UTF-8, a message over the bound), and the standard's exceptions. Prints the page's
// lines and what the server heard, then quits.
const crypto = require('crypto');
const http = require('http');
const { app } = process._linkedBinding('brindlex_application');
const { giveUpAfter, casesDocument, casesScript, runPageCases } = require('../harness.js');

const stopClock = giveUpAfter(30000);
const heard = [];

// A server frame (never masked).
function frame(opcode, payload, fin = true) {
  const length = payload.length;
  const head = length < 126 ? Buffer.from([(fin ? 0x80 : 0) | opcode, length])
      : length < 65536 ? Buffer.from([(fin ? 0x80 : 0) | opcode, 126, length >> 8, length & 0xff])
      : Buffer.concat([Buffer.from([(fin ? 0x80 : 0) | opcode, 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(length)); return b; })()]);
  return Buffer.concat([head, payload]);
}
function closeFrame(code, reason) {
  const payload = Buffer.alloc(2 + Buffer.byteLength(reason));
  payload.writeUInt16BE(code);
  payload.write(reason, 2);
  return frame(0x8, payload);
}
// Client frames from the bytes so far; what is left stays in `state.buffer`.
function readFrames(state, chunk) {
  state.buffer = Buffer.concat([state.buffer, chunk]);
  const frames = [];
  for (;;) {
    const b = state.buffer;
    if (b.length < 2) break;
    let length = b[1] & 0x7f;
    let offset = 2;
    if (length === 126) { if (b.length < 4) break; length = b.readUInt16BE(2); offset = 4; }
    else if (length === 127) { if (b.length < 10) break; length = Number(b.readBigUInt64BE(2)); offset = 10; }
    const masked = (b[1] & 0x80) !== 0;
    if (b.length < offset + (masked ? 4 : 0) + length) break;
    const mask = masked ? b.subarray(offset, offset + 4) : null;
    offset += masked ? 4 : 0;
    const payload = Buffer.from(b.subarray(offset, offset + length));
    if (mask) for (let i = 0; i < payload.length; i++) payload[i] ^= mask[i % 4];
    frames.push({ opcode: b[0] & 0x0f, masked, payload });
    state.buffer = b.subarray(offset + length);
  }
  return frames;
}

const server = http.createServer((request, response) => {
  if (request.url === '/cases.js') {
    response.writeHead(200, { 'Content-Type': 'text/javascript' });
    return response.end(casesScript(__dirname));
  }
  response.writeHead(200, { 'Content-Type': 'text/html' });
  response.end(casesDocument({ SERVER: `ws://127.0.0.1:${server.address().port}` }));
});
server.on('upgrade', (request, socket) => {
  const path = request.url;
  // The sockets the page opens and leaves at once come when they come.
  if (path !== '/early' && path !== '/x') heard.push(`${path}: origin ${request.headers.origin === `http://127.0.0.1:${server.address().port}` ? 'the page' : request.headers.origin}, ` +
             `protocols ${request.headers['sec-websocket-protocol'] || '-'}`);
  if (path === '/refuse') {
    socket.end('HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n');
    return;
  }
  const accept = crypto.createHash('sha1').update(request.headers['sec-websocket-key'] + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
  const protocol = (request.headers['sec-websocket-protocol'] || '').split(/,\s*/).includes('chat') ? 'Sec-WebSocket-Protocol: chat\r\n' : '';
  socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n${protocol}\r\n`);
  const state = { buffer: Buffer.alloc(0) };
  socket.on('data', (chunk) => {
    for (const { opcode, masked, payload } of readFrames(state, chunk)) {
      if (!masked) heard.push('an unmasked frame');
      if (opcode === 0x1) {
        const text = payload.toString();
        heard.push(`${path}: text of ${payload.length} bytes`);
        if (text === 'fragments') {
          socket.write(frame(0x9, Buffer.from('ping')));
          socket.write(frame(0x1, Buffer.from('frag'), false));
          socket.write(frame(0x0, Buffer.from('mented')));
        } else if (text === 'close me') {
          socket.write(closeFrame(4000, 'server done'));
        } else if (text === 'bad text') {
          socket.write(frame(0x1, Buffer.from([0x68, 0xff, 0xfe])));
        } else if (text === 'bad reason') {
          socket.write(frame(0x8, Buffer.from([0x0f, 0xa1, 0xc3, 0x28])));
        } else if (text === 'too big') {
          // 65 MiB in two fragments: more than one message may hold.
          socket.write(frame(0x1, Buffer.alloc(40 << 20, 0x61), false));
          socket.write(frame(0x0, Buffer.alloc(25 << 20, 0x61)));
        } else if (text === 'drop me') {
          socket.destroy();
        } else {
          socket.write(frame(0x1, Buffer.from(text.length > 100 ? `long ${text.length}` : `echo: ${text}`)));
        }
      } else if (opcode === 0x2) {
        heard.push(`${path}: binary ${[...payload].join(',')}`);
        socket.write(frame(0x2, Buffer.from([...payload].reverse())));
      } else if (opcode === 0x8) {
        const code = payload.length >= 2 ? payload.readUInt16BE(0) : 'none';
        heard.push(`${path}: close ${code} ${JSON.stringify(payload.subarray(2).toString())}`);
        if (path !== '/server-closes') socket.write(frame(0x8, payload));
        socket.end();
      } else if (opcode === 0xa) {
        heard.push(`${path}: pong ${payload.toString()}`);
      }
    }
  });
  socket.on('error', () => {});
});

app.whenReady().then(() => {
  server.listen(0, '127.0.0.1', () => {
    runPageCases(`http://127.0.0.1:${server.address().port}/`).then(async (lines) => {
      // A failed socket closes on the page at once; its close frame reaches the server after.
      for (let i = 0; i < 200 && !heard.some((line) => line.startsWith('/too-big: close')); ++i)
        await new Promise((resolve) => setTimeout(resolve, 10));
      for (const line of lines) console.log(line);
      console.log('the server heard:');
      for (const line of heard) console.log(`  ${line}`);
      stopClock();
      server.close();
      app.quit();
    });
  });
});

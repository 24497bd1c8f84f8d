// A minimal WebSocket client on plain Node: the handshake, masked text frames out, the server's
// unmasked frames in (text, close), the protocol's messages as JSON.
const net = require('net');
const crypto = require('crypto');

function encodeFrame(opcode, payload) {
  const length = payload.length;
  const header = length < 126 ? Buffer.from([0x80 | opcode, 0x80 | length])
    : length < 65536 ? Buffer.from([0x80 | opcode, 0x80 | 126, length >> 8, length & 0xff])
    : Buffer.concat([Buffer.from([0x80 | opcode, 0x80 | 127]),
                     (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(length)); return b; })()]);
  const mask = crypto.randomBytes(4);
  const masked = Buffer.from(payload);
  for (let i = 0; i < masked.length; i++)
    masked[i] ^= mask[i % 4];
  return Buffer.concat([header, mask, masked]);
}

// Resolves with the handshake's status line and, on 101, a connection; `headers` are added.
function connect(port, path, headers = {}) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const key = crypto.randomBytes(16).toString('base64');
    let buffer = Buffer.alloc(0);
    let open = false;
    const connection = {
      messages: [],
      waiters: [],
      closed: false,
      send(message) {
        socket.write(encodeFrame(0x1, Buffer.from(typeof message === 'string' ? message : JSON.stringify(message))));
      },
      // The next message that `accept` takes (all by default), parsed.
      next(accept = () => true) {
        const index = this.messages.findIndex(accept);
        if (index >= 0)
          return Promise.resolve(this.messages.splice(index, 1)[0]);
        return new Promise((done) => this.waiters.push({ accept, done }));
      },
      command(message) {
        this.send(message);
        return this.next((reply) => reply.id === message.id);
      },
      close() { socket.end(encodeFrame(0x8, Buffer.from([0x03, 0xe8]))); },
    };
    const deliver = (text) => {
      const message = JSON.parse(text);
      const waiter = connection.waiters.findIndex((w) => w.accept(message));
      if (waiter >= 0)
        connection.waiters.splice(waiter, 1)[0].done(message);
      else
        connection.messages.push(message);
    };
    socket.on('error', reject);
    socket.on('close', () => { connection.closed = true; });
    socket.on('connect', () => {
      const lines = [`GET ${path} HTTP/1.1`, `Host: 127.0.0.1:${port}`, 'Upgrade: websocket',
                     'Connection: Upgrade', `Sec-WebSocket-Key: ${key}`, 'Sec-WebSocket-Version: 13'];
      for (const [name, value] of Object.entries(headers))
        lines.push(`${name}: ${value}`);
      socket.write(lines.join('\r\n') + '\r\n\r\n');
    });
    socket.on('data', (data) => {
      buffer = Buffer.concat([buffer, data]);
      if (!open) {
        const end = buffer.indexOf('\r\n\r\n');
        if (end < 0)
          return;
        const head = buffer.subarray(0, end).toString();
        const status = head.split('\r\n')[0];
        if (!status.startsWith('HTTP/1.1 101')) {
          resolve({ status, body: buffer.subarray(end + 4).toString() });
          socket.destroy();
          return;
        }
        const accept = crypto.createHash('sha1')
          .update(key + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
        if (!head.includes(`Sec-WebSocket-Accept: ${accept}`))
          reject(new Error('the server answered the wrong key'));
        buffer = buffer.subarray(end + 4);
        open = true;
        resolve({ status, connection });
      }
      for (;;) {
        if (buffer.length < 2)
          return;
        let length = buffer[1] & 0x7f;
        let offset = 2;
        if (length === 126) {
          if (buffer.length < 4) return;
          length = buffer.readUInt16BE(2);
          offset = 4;
        } else if (length === 127) {
          if (buffer.length < 10) return;
          length = Number(buffer.readBigUInt64BE(2));
          offset = 10;
        }
        if (buffer.length < offset + length)
          return;
        const opcode = buffer[0] & 0x0f;
        const payload = buffer.subarray(offset, offset + length);
        buffer = buffer.subarray(offset + length);
        if (opcode === 0x1)
          deliver(payload.toString());
        else if (opcode === 0x8)
          socket.end();
      }
    });
  });
}

module.exports = { connect };

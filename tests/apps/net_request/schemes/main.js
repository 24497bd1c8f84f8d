// Script requests to what the session serves besides the network: a scheme the script registered
// reads a chunked upload through its request's upload body reader, chunk by chunk, and answers its
// hash; a file: URL is read from disk; bypassing the session's schemes refuses the scheme. Prints,
// then quits.
const crypto = require('crypto');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, protocol, netUtilities: net } = require('brindlex');

const kParts = 40;
const kPartSize = 64 * 1024;

async function readWholeBody(reader) {
  const hash = crypto.createHash('sha256');
  const view = new Uint8Array(100 * 1024);
  let total = 0;
  let reads = 0;
  for (let count; (count = await reader.read(view)) > 0;) {
    hash.update(view.subarray(0, count));
    total += count;
    ++reads;
  }
  return { digest: hash.digest('hex'), total, reads };
}

function uploadToScheme() {
  return new Promise((resolve) => {
    protocol.registerBufferProtocol('vault', (record, respond) => {
      const element = record.uploadData?.[0];
      console.log(`handler: ${record.method} ${record.url}, body element ${element?.type}`);
      readWholeBody(element.body).then(({ digest, total, reads }) => {
        respond({ mimeType: 'text/plain', data: Buffer.from(`${total} ${digest} ${reads > 1}`) });
      }, (error) => respond({ error: -2 }));
    });
    const sent = crypto.createHash('sha256');
    const request = net.request({ method: 'POST', url: 'vault://store/item' });
    request.chunkedEncoding = true;
    request.on('response', (response) => {
      let text = '';
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => {
        const [total, digest, several] = text.split(' ');
        console.log(`scheme answer: ${response.statusCode}, ${total} bytes, same hash ` +
                    `${digest === sent.digest('hex')}, read in several pieces ${several}`);
      });
    });
    request.on('close', resolve);
    let written = 0;
    const write = () => {
      while (written < kParts) {
        const part = crypto.randomBytes(kPartSize);
        sent.update(part);
        if (++written === kParts)
          return request.end(part);
        if (!request.write(part))
          return request.once('drain', write);
      }
    };
    write();
  });
}

function fileUrl() {
  return new Promise((resolve) => {
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'net-request-')), 'note.txt');
    fs.writeFileSync(file, 'kept on disk');
    const request = net.request(`file://${file}`);
    request.on('response', (response) => {
      let text = '';
      response.on('data', (chunk) => { text += chunk; });
      response.on('end', () => console.log(`file: ${response.statusCode} "${text}"`));
    });
    request.on('error', (error) => console.log(`file: error ${error.message}`));
    request.on('close', resolve);
    request.end();
  });
}

function bypassed() {
  try {
    net.request({ url: 'vault://store/item', bypassCustomProtocolHandlers: true });
    console.log('bypassed: no error');
  } catch (error) {
    console.log(`bypassed: ${error.constructor.name}: ${error.message}`);
  }
}

app.whenReady().then(async () => {
  await uploadToScheme();
  await fileUrl();
  bypassed();
  app.quit();
});

// The image module and class as scripts see them (docs/api/image.md). Fixtures are made here:
// pictures through the module itself, and PNG files written byte by byte where the encoder would
// never make them (a huge declared size, a damaged body).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const { imageModule: images } = process._linkedBinding('brindlex_image');

// 2 × 2 premultiplied BGRA: blue, green / red, half-transparent white.
const kPixels = Buffer.from([
  0xff, 0, 0, 0xff, 0, 0xff, 0, 0xff,
  0, 0, 0xff, 0xff, 0x80, 0x80, 0x80, 0x80,
]);

function solid(width, height, bgra = [0x10, 0x20, 0x30, 0xff]) {
  const bytes = Buffer.alloc(width * height * 4);
  for (let i = 0; i < bytes.length; i += 4) bytes.set(bgra, i);
  return images.createFromPixels(bytes, { width, height });
}

function crc32(bytes) {
  let crc = ~0;
  for (const byte of bytes) {
    crc ^= byte;
    for (let k = 0; k < 8; k++) crc = (crc >>> 1) ^ (0xedb88320 & -(crc & 1));
  }
  return ~crc >>> 0;
}

function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

// An 8-bit RGBA PNG that declares `width` × `height` and carries `rows` of raw data.
function handMadePng(width, height, rawRows) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', zlib.deflateSync(rawRows)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'brindlex-image-'));
process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
function write(name, bytes) {
  const file = path.join(folder, name);
  fs.writeFileSync(file, bytes);
  return file;
}

test('an empty image reads as nothing', () => {
  for (const image of [images.createBlank(), images.createFromSystemName('anything'),
    images.createFromFile(path.join(folder, 'missing.png'))]) {
    assert.strictEqual(image.isEmpty(), true);
    assert.strictEqual(image.toPng().length, 0);
    assert.strictEqual(image.toPixels().length, 0);
    assert.strictEqual(image.copyBitmap().length, 0);
    assert.strictEqual(image.toDataUrl(), 'data:image/png;base64,');
    assert.deepStrictEqual(image.scaleFactors(), []);
    assert.deepStrictEqual(image.getSize(), { width: 0, height: 0 });
    assert.strictEqual(image.getAspectRatio(), 1);
  }
});

test('pixel buffers need an exact length and a size', () => {
  const image = images.createFromPixels(kPixels, { width: 2, height: 2 });
  assert.deepStrictEqual(image.getSize(), { width: 2, height: 2 });
  assert.deepStrictEqual(image.toPixels(), kPixels);
  assert.deepStrictEqual(image.copyBitmap(), kPixels);
  const cases = [
    [() => images.createFromPixels(Buffer.alloc(17), { width: 2, height: 2 }), 'length != w * h * 4'],
    [() => images.createFromPixels(Buffer.alloc(15), { width: 2, height: 2 }), 'length != w * h * 4'],
    [() => images.createFromPixels(Buffer.alloc(16), { width: 'x', height: 2 }), 'width is required'],
    [() => images.createFromPixels(Buffer.alloc(16), { width: 2 }), 'height is required'],
    [() => images.createFromPixels(Buffer.alloc(16), { width: -2, height: 2 }), 'length != w * h * 4'],
    [() => images.createFromPixels(Buffer.alloc(16), { width: 65535, height: 65535 }),
      'length != w * h * 4'],
    [() => images.createFromPixels('text', { width: 2, height: 2 }), 'buffer must be a node Buffer'],
    [() => images.decodeFromBuffer('text'), 'buffer must be a node Buffer'],
  ];
  for (const [make, message] of cases) assert.throws(make, { name: 'Error', message });
  // The size is checked before the scale is read.
  assert.throws(() => images.createFromPixels(Buffer.alloc(3), { width: 1, height: 1, scaleFactor: 'x' }),
    { message: 'length != w * h * 4' });
  assert.throws(() => images.createFromPixels(kPixels), TypeError);
  assert.strictEqual(images.createFromPixels(Buffer.alloc(0), { width: 0, height: 0 }).isEmpty(), true);
  assert.strictEqual(images.createFromPixels(Buffer.alloc(0), { width: 0, height: 5 }).isEmpty(), true);
});

test('pixels of a 3 x 2 image are 24 bytes, blue first', () => {
  const image = solid(3, 2, [0x11, 0x22, 0x33, 0xff]);
  const pixels = image.toPixels();
  assert.strictEqual(pixels.length, 24);
  assert.deepStrictEqual([...pixels.subarray(0, 4)], [0x11, 0x22, 0x33, 0xff]);
});

test('encoded buffers decode as PNG, JPEG or raw pixels', () => {
  const png = images.createFromPixels(kPixels, { width: 2, height: 2 }).toPng();
  const fromPng = images.decodeFromBuffer(png);
  assert.deepStrictEqual(fromPng.scaleFactors(), [1]);
  assert.deepStrictEqual(fromPng.toPixels(), kPixels);
  // A PNG stays a PNG even with a raw size given.
  assert.deepStrictEqual(images.decodeFromBuffer(png, { width: 9, height: 9 }).getSize(),
    { width: 2, height: 2 });
  const jpeg = solid(8, 8).toJpeg(90);
  assert.deepStrictEqual(images.decodeFromBuffer(jpeg).getSize(), { width: 8, height: 8 });
  const raw = images.decodeFromBuffer(Buffer.alloc(64, 0x40), { width: 4, height: 4, scaleFactor: 2 });
  assert.deepStrictEqual(raw.scaleFactors(), [2]);
  assert.deepStrictEqual(raw.getSize(2), { width: 2, height: 2 });
  assert.strictEqual(images.decodeFromBuffer(Buffer.from('random bytes')).isEmpty(), true);
  assert.strictEqual(images.decodeFromBuffer(Buffer.alloc(15), { width: 2, height: 2 }).isEmpty(), true);
});

test('damaged and lying files give empty images', () => {
  const good = solid(16, 16).toPng();
  const corrupt = Buffer.from(good);
  corrupt[Math.floor(corrupt.length / 2)] ^= 0xff;
  const jpeg = solid(32, 32).toJpeg(80);
  const cases = {
    'corrupt PNG': corrupt,
    'truncated JPEG': jpeg.subarray(0, Math.floor(jpeg.length * 2 / 3)),
    // A tiny body that declares 65535 × 65535: refused, not allocated.
    'huge declared PNG': handMadePng(65535, 65535, Buffer.alloc(64)),
  };
  for (const [name, bytes] of Object.entries(cases)) {
    assert.strictEqual(images.decodeFromBuffer(bytes).isEmpty(), true, name);
    assert.strictEqual(images.createFromFile(write(`${name}.png`, bytes)).isEmpty(), true, name);
  }
  // The hand-made encoder itself is sound.
  const rows = Buffer.from([0, 1, 2, 3, 255]);
  assert.deepStrictEqual(images.decodeFromBuffer(handMadePng(1, 1, rows)).getSize(),
    { width: 1, height: 1 });
});

test('only regular files within the size bound are read, and none is waited for', async () => {
  const fifo = path.join(folder, 'fifo.png');
  require('node:child_process').execFileSync('mkfifo', [fifo]);
  // Sparse: one byte past the bound takes no room on the disk.
  const oversized = path.join(folder, 'oversized.png');
  fs.writeFileSync(oversized, solid(2, 2).toPng());
  fs.truncateSync(oversized, 256 * 1024 * 1024 + 1);
  fs.mkdirSync(path.join(folder, 'folder.png'), { recursive: true });
  for (const file of ['/dev/zero', fifo, oversized, path.join(folder, 'folder.png')]) {
    assert.strictEqual(images.createFromFile(file).isEmpty(), true, file);
    await assert.rejects(images.createThumbnailFromFile(file, { width: 5, height: 5 }), file);
  }
});

test('data URLs of PNG and JPEG pictures', () => {
  const image = solid(3, 1);
  const url = image.toDataUrl();
  assert.ok(url.startsWith('data:image/png;base64,'));
  assert.deepStrictEqual(images.createFromDataUrl(url).getSize(), { width: 3, height: 1 });
  const jpeg = `data:image/jpeg;base64,${solid(4, 4).toJpeg(70).toString('base64')}`;
  assert.deepStrictEqual(images.createFromDataUrl(jpeg).getSize(), { width: 4, height: 4 });
  for (const bad of [url.replace('image/png', 'image/gif'), 'not a data url',
    'data:image/png;base64,!!!!', 'data:image/png;base64', 'https://example.com/a.png',
    'data:image/png;base64,AAAA']) {
    assert.strictEqual(images.createFromDataUrl(bad).isEmpty(), true, bad);
  }
  assert.throws(() => images.createFromDataUrl(5), TypeError);
});

test('files gather their scale siblings', () => {
  write('icon.png', solid(4, 4).toPng());
  write('icon@2x.png', solid(8, 8).toPng());
  write('icon@1.5x.png', solid(6, 6).toJpeg(90));
  write('icon@7x.png', solid(28, 28).toPng());
  const image = images.createFromFile(path.join(folder, 'icon.png'));
  assert.deepStrictEqual(image.scaleFactors(), [1, 1.5, 2]);
  assert.deepStrictEqual(image.getSize(2), { width: 4, height: 4 });
  // A name with its own scale is loaded alone.
  assert.deepStrictEqual(images.createFromFile(path.join(folder, 'icon@2x.png')).scaleFactors(), [2]);
  write('only@2x.png', solid(8, 8).toPng());
  assert.deepStrictEqual(images.createFromFile(path.join(folder, 'only.png')).scaleFactors(), [2]);
  // ".." is resolved first.
  fs.mkdirSync(path.join(folder, 'sub'), { recursive: true });
  assert.deepStrictEqual(images.createFromFile(`${folder}/sub/../icon.png`).getSize(),
    { width: 4, height: 4 });
  assert.throws(() => images.createFromFile(5), TypeError);
});

test('reading methods take an optional scale', () => {
  const image = solid(4, 2);
  image.addRepresentation({ buffer: solid(8, 4).toPixels(), width: 8, height: 4, scaleFactor: 2 });
  assert.deepStrictEqual(image.scaleFactors(), [1, 2]);
  assert.deepStrictEqual(image.getSize(2), { width: 4, height: 2 });
  assert.strictEqual(image.toPixels({ scaleFactor: 2 }).length, 8 * 4 * 4);
  // A text scale counts as none.
  assert.strictEqual(image.toPixels({ scaleFactor: '2' }).length, 4 * 2 * 4);
  assert.deepStrictEqual(image.getSize('2'), { width: 4, height: 2 });
  assert.strictEqual(image.getAspectRatio(), 2);
  assert.strictEqual(images.createFromPixels(Buffer.alloc(0), { width: 0, height: 0 }).getAspectRatio(), 1);
  assert.strictEqual(solid(1, 1).toJpeg(50)[0], 0xff);
});

test('the template flag is not kept', () => {
  const image = solid(1, 1);
  image.setTemplateStyle(true);
  image.templateStyleFlag = true;
  assert.strictEqual(image.isTemplateStyle(), false);
  assert.strictEqual(image.templateStyleFlag, false);
  assert.throws(() => image.setTemplateStyle(), TypeError);
  assert.throws(() => image.nativeHandle(), { name: 'Error', message: 'Not implemented' });
});

test('methods refuse other receivers and missing arguments', () => {
  const image = solid(1, 1);
  for (const method of ['toPng', 'toPixels', 'isEmpty', 'getSize', 'resize']) {
    assert.throws(() => image[method].call({}), TypeError, method);
  }
  assert.throws(() => image.toJpeg(), TypeError);
  assert.throws(() => image.toJpeg(50.5), TypeError);
  assert.throws(() => image.crop({ x: 0, y: 0 }), TypeError);
  assert.throws(() => image.resize(), TypeError);
  assert.throws(() => image.resize(5), TypeError);
  assert.throws(() => image.addRepresentation(), TypeError);
});

test('resizing keeps the aspect ratio and chooses the quality', () => {
  const wide = solid(200, 100);
  const cases = [
    [{ width: 50 }, { width: 50, height: 25 }],
    [{ height: 50 }, { width: 100, height: 50 }],
    [{ width: 30, height: 40 }, { width: 30, height: 40 }],
    [{ width: 50.5 }, { width: 200, height: 100 }],
    [{ width: 0 }, { width: 0, height: 0 }],
    [{ width: -5, height: 0 }, { width: 0, height: 0 }],
    [{ width: 50, quality: 'good' }, { width: 50, height: 25 }],
    [{ width: 50, quality: 'GOOD' }, { width: 50, height: 25 }],
  ];
  for (const [options, size] of cases) {
    assert.deepStrictEqual(wide.resize(options).getSize(), size, JSON.stringify(options));
  }
  assert.strictEqual(wide.resize({ width: -5, height: 0 }).isEmpty(), true);
  assert.strictEqual(wide.resize({ width: 0 }).isEmpty(), false);
  // The scale comes from a second argument, not from the options.
  const doubled = solid(4, 4);
  doubled.addRepresentation({ buffer: solid(16, 16).toPixels(), width: 16, height: 16, scaleFactor: 2 });
  assert.deepStrictEqual(doubled.resize({ width: 2, scaleFactor: 2 }).getSize(), { width: 2, height: 2 });
});

test('resize and crop pixels of a 4 x 4 picture', () => {
  // Quadrants: blue, green above; red, white below.
  const pixels = Buffer.alloc(64);
  const colours = [[0xff, 0, 0, 0xff], [0, 0xff, 0, 0xff], [0, 0, 0xff, 0xff], [0xff, 0xff, 0xff, 0xff]];
  for (let y = 0; y < 4; y++) {
    for (let x = 0; x < 4; x++) pixels.set(colours[(y >> 1) * 2 + (x >> 1)], (y * 4 + x) * 4);
  }
  const image = images.createFromPixels(pixels, { width: 4, height: 4 });
  const half = image.resize({ width: 2, height: 2, quality: 'good' }).toPixels();
  assert.deepStrictEqual([...half], colours.flat());
  const crop = image.crop({ x: 1, y: 1, width: 2, height: 2 });
  assert.deepStrictEqual([...crop.toPixels()], colours.flat());
  assert.deepStrictEqual(image.crop({ x: 3, y: 3, width: 9, height: 9 }).getSize(), { width: 1, height: 1 });
  assert.strictEqual(image.crop({ x: 10, y: 10, width: 2, height: 2 }).isEmpty(), true);
});

test('representations added from buffers and data URLs', () => {
  const image = images.createBlank();
  image.addRepresentation({ buffer: solid(8, 8).toPng(), scaleFactor: 2 });
  assert.strictEqual(image.isEmpty(), false);
  assert.deepStrictEqual(image.scaleFactors(), [2]);
  image.addRepresentation({ buffer: Buffer.alloc(8), width: 2, height: 2 });
  assert.deepStrictEqual(image.scaleFactors(), [2]);
  image.addRepresentation({ buffer: 'text', dataUrl: solid(4, 4).toDataUrl() });
  assert.deepStrictEqual(image.scaleFactors(), [2, 1]);
  image.addRepresentation({ dataUrl: 'data:image/gif;base64,R0lGODlh' });
  image.addRepresentation({});
  assert.deepStrictEqual(image.scaleFactors(), [2, 1]);
});

test('thumbnails are promises', async () => {
  const file = write('thumb.png', solid(40, 20).toPng());
  const thumbnail = await images.createThumbnailFromFile(file, { width: 10, height: 10 });
  assert.deepStrictEqual(thumbnail.getSize(), { width: 10, height: 5 });
  await assert.rejects(images.createThumbnailFromFile(file, { width: 0, height: 10 }),
    { message: 'The size must not be 0' });
  await assert.rejects(images.createThumbnailFromFile(path.join(folder, 'none.png'), { width: 5, height: 5 }));
  assert.throws(() => images.createThumbnailFromFile(file, {}), TypeError);
});

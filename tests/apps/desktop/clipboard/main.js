// Clipboard round trips for every format, several at once, both buffers, what other
// applications leave (8-bit text, HTML with its own offsets, a custom format map), and bad input.
// Run with --clipboard-testing. Prints what it read, then quits.
const { app, clipboard, imageModule } = require('brindlex');
const testing = process._linkedBinding('brindlex_clipboard_testing');

const print = (line) => console.log(line);
const threw = (call) => {
  try {
    return `no error: ${JSON.stringify(call())}`;
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
};
const formats = (type) => JSON.stringify(clipboard.availableFormats(type));

// Read before the application is ready.
print(`image before ready: ${threw(() => clipboard.readImage())}`);

app.whenReady().then(() => {
  // Each writer, its reader, and the formats it leaves.
  const roundTrips = [
    ['text', () => clipboard.writeText('héllo ☃'), () => clipboard.readText()],
    ['rtf', () => clipboard.writeRTF('{\\rtf1 hi}'), () => clipboard.readRTF()],
    ['html', () => clipboard.writeHTML('<b>bold é☃</b>'), () => clipboard.readHTML()],
    ['bookmark', () => clipboard.writeBookmark('Home', 'https://example.test/'),
     () => clipboard.readBookmark()],
    ['buffer', () => clipboard.writeBuffer('application/x-brindlex', Buffer.from([0, 1, 2, 255])),
     () => [...clipboard.readBuffer('application/x-brindlex')]],
  ];
  for (const [name, write, read] of roundTrips) {
    write();
    print(`${name}: ${JSON.stringify(read())} formats ${formats()}`);
  }

  const pixels = Buffer.from([0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 10, 20, 30, 255]);
  const image = imageModule.createFromPixels(pixels, { width: 2, height: 2 });
  clipboard.writeImage(image);
  const back = clipboard.readImage();
  print(`image: ${JSON.stringify(back.getSize())} same pixels ${back.toPixels().equals(image.toPixels())} ` +
        `formats ${formats()}`);
  clipboard.writeImage(null);
  print(`null image leaves the clipboard: ${formats()}`);

  clipboard.write({ text: 'https://example.test/a', bookmark: 'A', rtf: 'r', html: '<i>h</i>', image });
  print(`write all: ${formats()} ${clipboard.readText()} ${JSON.stringify(clipboard.readBookmark())} ` +
        `${clipboard.readRTF()} ${clipboard.readHTML()} ${clipboard.readImage().getSize().width}`);
  print(`has: ${['text/plain', 'text/html', 'image/png', 'text/uri-list'].map((f) => clipboard.has(f))}`);
  clipboard.write({ bookmark: 'no text', html: 42 });
  print(`bookmark without text, html not a text: ${formats()}`);
  clipboard.write({});
  print(`empty write leaves the clipboard: ${formats()}`);

  // Both buffers: "selection" exactly picks the selection buffer.
  clipboard.clear();
  clipboard.writeText('selected', 'selection');
  for (const type of ['selection', 'Selection', 'selection ', 'clipboard', 7, undefined])
    print(`type ${JSON.stringify(type)}: ${JSON.stringify(clipboard.readText(type))}`);
  clipboard.clear('selection');
  print(`selection cleared: ${formats('selection')}`);

  // What other applications leave, several raw formats in one step.
  testing.writeFormats([['text/plain;charset=ansi', Buffer.from('plain 8-bit')]]);
  print(`8-bit text: ${clipboard.readText()} formats ${formats()}`);
  // The platform's HTML layout with offsets of its own choosing.
  const layout = (fragmentStart, fragmentEnd) => {
    const field = (offset) => String(offset).padStart(10, '0');
    const header = (start, end, fragment) =>
      `Version:0.9\r\nStartHTML:${field(start)}\r\nEndHTML:${field(end)}\r\n` +
      `StartFragment:${field(fragment[0])}\r\nEndFragment:${field(fragment[1])}\r\n`;
    const start = header(0, 0, [0, 0]).length;
    const document = '<html><p>ABCDEFGHIJ</p></html>';
    return Buffer.from(header(start, start + document.length,
                              [start + fragmentStart, start + fragmentEnd]) + document);
  };
  for (const [name, from, to] of [['fragment', 9, 19], ['end before start', 14, 9],
                                  ['start past the end', 40, 45]]) {
    testing.writeFormats([['text/html', layout(from, to)]]);
    print(`html ${name}: ${JSON.stringify(clipboard.readHTML())}`);
  }
  testing.writeFormats([['text/html', Buffer.from('<p>no header</p>')]]);
  print(`html without a header: ${clipboard.readHTML()}`);

  // A custom format's data lies under the registered format its map names.
  const map = JSON.stringify({ 'web application/x-note': 'Web Custom Format0' });
  testing.writeFormats([['application/web-custom-format-map', Buffer.from(map)],
                        ['Web Custom Format0', Buffer.from('note body')]]);
  for (const name of ['web application/x-note', 'Web Custom Format0', 'application/x-none'])
    print(`read ${name}: ${JSON.stringify(clipboard.read(name))}`);

  print(`find text: ${JSON.stringify(clipboard.readFindText())} ${threw(() => clipboard.writeFindText('f'))}`);
  const bad = [
    ['writeBuffer string', () => clipboard.writeBuffer('x', 'not bytes')],
    ['writeBuffer one argument', () => clipboard.writeBuffer('x')],
    ['NUL in a name', () => clipboard.writeBuffer('a\0b', Buffer.from('x'))],
    ['empty name', () => clipboard.has('')],
    ['long name', () => clipboard.read('n'.repeat(256))],
    ['longest name', () => clipboard.has('n'.repeat(255))],
    ['huge data', () => clipboard.writeBuffer('x', Buffer.allocUnsafe((64 << 20) + 1))],
    ['write a number', () => clipboard.write(5)],
    ['writeText nothing', () => clipboard.writeText()],
    ['writeImage a number', () => clipboard.writeImage(3)],
  ];
  for (const [name, call] of bad)
    print(`${name}: ${threw(call)}`);
  print(`after bad input: ${formats()}`);
  app.quit();
});

// What the pages share: byte helpers and the runner that prints one line per case.
function bytes(hexText) {
  return new Uint8Array(hexText.match(/../g).map((pair) => parseInt(pair, 16)));
}
function ascii(text) {
  return new Uint8Array(Array.from(text, (c) => c.charCodeAt(0)));
}
ascii.decode = (buffer) => String.fromCharCode(...new Uint8Array(buffer));
function hex(buffer) {
  return Array.from(new Uint8Array(buffer.buffer || buffer, buffer.byteOffset || 0, buffer.byteLength),
                    (b) => b.toString(16).padStart(2, '0')).join('');
}
// Base64 by hand: the page's own atob is not what these pages test.
function base64(text) {
  const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
  const out = [];
  let bits = 0, value = 0;
  for (const c of text.replace(/=+$/, '')) {
    value = (value << 6) | alphabet.indexOf(c);
    bits += 6;
    if (bits >= 8) { bits -= 8; out.push((value >> bits) & 0xff); }
  }
  return new Uint8Array(out);
}
function show(value) {
  if (value instanceof ArrayBuffer) return hex(value);
  return String(value);
}
// Each case is [name, run, expected]: prints "name: ok", or what it got instead.
async function runCases(cases) {
  for (const [name, run, expected] of cases) {
    let got;
    try {
      got = show(await run());
    } catch (error) {
      got = `threw ${error && error.name}: ${error && error.message}`;
    }
    console.log(got === expected ? `${name}: ok` : `${name}: got ${got}`);
  }
  console.log('done');
}

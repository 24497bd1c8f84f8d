// Secret storage across runs: "seal <file>" encrypts a secret into the file, "open <file>"
// decrypts it; both report what the module answers before ready and for bad input. Prints what
// it saw, then quits.
const fs = require('fs');
const { app, secretStorage } = require('brindlex');

const print = (line) => console.log(line);
const [mode, file] = process.argv.slice(-2);
const threw = (call) => {
  try {
    return `no error: ${JSON.stringify(call())}`;
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
};

print(`before ready: ${secretStorage.isEncryptionAvailable()} ${threw(() => secretStorage.encryptString('x'))}`);

app.whenReady().then(() => {
  print(`available: ${secretStorage.isEncryptionAvailable()}`);
  if (mode === 'seal') {
    const sealed = secretStorage.encryptString('the secret ☃');
    fs.writeFileSync(file, sealed);
    print(`sealed: prefix ${sealed.subarray(0, 3).toString()} plaintext inside ` +
          `${sealed.includes(Buffer.from('the secret'))} two seals differ ` +
          `${!sealed.equals(secretStorage.encryptString('the secret ☃'))}`);
    const changed = Buffer.from(sealed);
    changed[changed.length - 1] ^= 1;
    const cases = [
      ['a string', () => secretStorage.decryptString('v10abc')],
      ['no argument', () => secretStorage.decryptString()],
      ...[0, 1, 2].map((length) => [`${length} bytes`, () => secretStorage.decryptString(Buffer.from('v10').subarray(0, length))]),
      ['another prefix', () => secretStorage.decryptString(Buffer.from('xyz0123456789abcdefghijklmnopqrstuvwxyz'))],
      ['a changed text', () => secretStorage.decryptString(changed)],
      ['the prefix and junk', () => secretStorage.decryptString(Buffer.from('v11' + 'x'.repeat(40)))],
      ['encrypt a number', () => secretStorage.encryptString(5)],
      ['plain text switch', () => secretStorage.setUsePlainTextEncryption(true)],
    ];
    for (const [name, call] of cases)
      print(`${name}: ${threw(call)}`);
  } else {
    print(`opened: ${threw(() => secretStorage.decryptString(fs.readFileSync(file)))}`);
  }
  app.quit();
});

// Loads every module of the brindlex module and calls the getters that build objects and arrays,
// printing the keys of what each answers. Given a file of keys (--keys=FILE), it first puts a
// throwing setter for each of them on Object.prototype, and while each getter runs one for each of
// the first indices on Array.prototype: nothing the runtime builds may run such a setter, and none
// that runs may end the process. A plain run writes the keys it saw: those of the objects the
// getters built (--write-keys=FILE) and those of the modules' exports (--write-export-keys=FILE),
// which the runtime sets as ordinary properties, so that a throwing setter for one of them makes
// the module's loading throw. Prints what it saw, then quits.
const fs = require('fs');

function option(name) {
  const found = process.argv.find((argument) => argument.startsWith(`--${name}=`));
  return found && found.slice(name.length + 3);
}

const keysFile = option('keys');
let hits = 0;
let trapIndices = () => {};
if (keysFile) {
  const keys = fs.readFileSync(keysFile, 'utf8').split('\n').filter(Boolean);
  const trap = (key) => ({
    configurable: true,
    get() { return undefined; },
    set() {
      ++hits;
      throw new Error(`the setter of ${key} ran`);
    },
  });
  for (const key of keys) Object.defineProperty(Object.prototype, key, trap(key));
  // Node's own script writes array elements too, so the index setters stand only while a getter
  // of the runtime's runs.
  trapIndices = (on) => {
    for (let index = 0; index < 8; ++index) {
      if (on)
        Object.defineProperty(Array.prototype, index, trap(index));
      else
        delete Array.prototype[index];
    }
  };
}

let brindlex;
try {
  brindlex = require('brindlex');
} catch (error) {
  // Straight to the descriptor: the console's stream sets properties of its own (such as
  // `handle`), which a trap for a module's key of the same name would make it drop silently.
  fs.writeSync(1, `loading threw ${error.name}: ${error.message}\n`);
  process.exit(0);
}
const { app, BaseWindow, webContents } = brindlex;
const built = new Set();
const exported = new Set();
const lines = [];

function keysOf(value, seen) {
  if (Array.isArray(value))
    return value.length ? `[${keysOf(value[0], seen)}]` : '[]';
  if (value === null || typeof value !== 'object')
    return typeof value;
  const keys = Object.getOwnPropertyNames(value);
  for (const key of keys) seen.add(key);
  return `{${keys.sort().join(',')}}`;
}

function report(name, call, seen = built) {
  let result;
  let error;
  trapIndices(true);
  try {
    result = call();
  } catch (thrown) {
    error = thrown;
  }
  trapIndices(false);
  // A getter's promise may be refused (no renderer yet); only what it answered at once counts.
  if (result instanceof Promise)
    result.catch(() => {});
  lines.push(`${name}: ${error ? `threw ${error.name}` : keysOf(result, seen)}`);
}

// The getters of `object` that take no argument, by name.
function callGetters(prefix, object) {
  const names = new Set();
  for (let o = object; o && o !== Object.prototype && o !== Function.prototype;
       o = Object.getPrototypeOf(o)) {
    for (const name of Object.getOwnPropertyNames(o)) names.add(name);
  }
  for (const name of [...names].sort()) {
    if (!/^get[A-Z]/.test(name) || name === 'getPath' || typeof object[name] !== 'function')
      continue;
    report(`${prefix}.${name}()`, () => object[name]());
  }
}

function writeKeys(file, keys) {
  for (let index = 0; index < 8; ++index) keys.delete(String(index));
  fs.writeFileSync(file, [...keys].sort().join('\n') + '\n');
}

app.whenReady().then(() => {
  for (const name of Object.keys(brindlex).sort()) {
    exported.add(name);
    report(name, () => brindlex[name], exported);
    const member = brindlex[name];
    if (member && (typeof member === 'object' || typeof member === 'function'))
      callGetters(name, member);
  }
  const window = new BaseWindow({ show: false });
  callGetters('window', window);
  const contents = new webContents.WebContents({ show: false });
  callGetters('contents', contents);
  report("app.getPath('temp')", () => app.getPath('temp'));
  for (const line of lines) console.log(line);
  console.log(`setters that ran: ${hits}`);
  if (option('write-keys')) {
    for (const key of exported) built.delete(key);
    writeKeys(option('write-keys'), built);
    writeKeys(option('write-export-keys'), exported);
  }
  contents.destroy();
  window.destroy();
  app.quit();
});

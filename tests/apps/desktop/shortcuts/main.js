// Global shortcuts on the system's hot keys: a press runs the function, a key another program
// holds answers false, registerAll rolls back, unregistering lets the keys go, and bad input.
// Run with --injected-hot-keys-for-testing. Prints what it saw, then quits.
const { app, globalShortcut } = require('brindlex');
const testing = process._linkedBinding('brindlex_hot_key_testing');

const print = (line) => console.log(line);
const threw = (call) => {
  try {
    return `no error: ${call()}`;
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
};
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));
const heard = [];
const note = (name) => function () { heard.push(`${name} (${arguments.length} arguments)`); };
const pressAll = async (...keys) => {
  const reached = keys.map((key) => testing.press(key));
  await nextTask();
  print(`  pressed ${keys.join(', ')}: reached ${reached.join(',')} heard [${heard.splice(0).join('; ')}]`);
};

const beforeReady = [
  ['register', () => globalShortcut.register('Ctrl+K', note('k'))],
  ['registerAll', () => globalShortcut.registerAll(['Ctrl+K'], note('k'))],
  ['isRegistered', () => globalShortcut.isRegistered('Ctrl+K')],
  ['unregister', () => globalShortcut.unregister('Ctrl+K')],
  ['unregisterAll', () => globalShortcut.unregisterAll()],
];
for (const [name, call] of beforeReady)
  print(`before ready ${name}: ${threw(call)}`);

app.whenReady().then(async () => {
  let duringPress = 'none';
  print(`register: ${globalShortcut.register('CommandOrControl+Shift+K', function () {
    duringPress = `${arguments.length} arguments, during the press ${pressing}`;
    heard.push('shift-k');
  })}`);
  let pressing = true;
  testing.press('Ctrl+Shift+K');
  pressing = false;
  await nextTask();
  print(`the function ran from a task: ${duringPress}`);
  heard.splice(0);
  print(`isRegistered: ${globalShortcut.isRegistered('Control+Shift+K')} ` +
        `${globalShortcut.isRegistered('Ctrl+K')} system hot keys ${testing.registeredCount()}`);

  // A second register replaces the function; another program's key answers false.
  print(`again: ${globalShortcut.register('Ctrl+Shift+K', note('replacement'))}`);
  await pressAll('Ctrl+Shift+K');
  print(`another program takes Alt+F5: ${testing.claimForAnotherProgram('Alt+F5')}`);
  print(`register Alt+F5: ${globalShortcut.register('Alt+F5', note('f5'))} ` +
        `isRegistered ${globalShortcut.isRegistered('Alt+F5')}`);
  print(`claim a key the application holds: ${testing.claimForAnotherProgram('Ctrl+Shift+K')}`);

  print(`registerAll empty: ${globalShortcut.registerAll([], note('none'))}`);
  print(`registerAll with a taken third key: ` +
        `${globalShortcut.registerAll(['Ctrl+1', 'Ctrl+2', 'Alt+F5', 'Ctrl+3'], note('digit'))} ` +
        `${['Ctrl+1', 'Ctrl+2', 'Ctrl+3'].map((key) => globalShortcut.isRegistered(key))} ` +
        `system hot keys ${testing.registeredCount()}`);
  testing.releaseFromAnotherProgram('Alt+F5');
  print(`registerAll once it is free: ` +
        `${globalShortcut.registerAll(['Ctrl+1', 'Ctrl+2', 'Alt+F5'], note('digit'))} ` +
        `system hot keys ${testing.registeredCount()}`);
  await pressAll('Ctrl+2', 'Alt+F5', 'Ctrl+9');

  globalShortcut.unregister('Ctrl+2');
  globalShortcut.unregister('Ctrl+8');
  print(`unregister Ctrl+2: ${globalShortcut.isRegistered('Ctrl+2')} system hot keys ${testing.registeredCount()}`);
  await pressAll('Ctrl+2', 'Ctrl+1');

  // A press already on its way when its key is let go is dropped.
  testing.press('Ctrl+1');
  globalShortcut.unregisterAll();
  await pressAll('Ctrl+Shift+K');
  print(`unregisterAll: system hot keys ${testing.registeredCount()} ` +
        `another program may take Ctrl+1 now: ${testing.claimForAnotherProgram('Ctrl+1')}`);

  const bad = [
    ['unknown key', () => globalShortcut.register('Ctrl+Nope', note('x'))],
    ['no key', () => globalShortcut.register('Ctrl+Shift', note('x'))],
    ['not a text', () => globalShortcut.register(42, note('x'))],
    ['not a function', () => globalShortcut.register('Ctrl+J', 'run')],
    ['a bad key in a list', () => globalShortcut.registerAll(['Ctrl+J', 'Ctrl+Nope'], note('x'))],
    ['a list that is none', () => globalShortcut.registerAll('Ctrl+J', note('x'))],
    ['wrong receiver', () => globalShortcut.isRegistered.call({}, 'Ctrl+J')],
  ];
  for (const [name, call] of bad)
    print(`${name}: ${threw(call)}`);
  print(`after bad input: ${globalShortcut.isRegistered('Ctrl+J')} system hot keys ${testing.registeredCount()}`);
  app.quit();
});

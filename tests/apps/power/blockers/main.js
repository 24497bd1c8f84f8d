// Power-save blockers folded into one wake lock: ids, the type that wins, the messages the
// device service hears, and bad input. Run with --wake-lock-log-for-testing. Prints what it saw,
// then quits.
const { app, powerSaveBlocker } = require('brindlex');
const log = process._linkedBinding('brindlex_wake_lock_testing');

let seen = 0;
// The messages since the last call.
const sent = () => {
  const all = log.messages();
  const fresh = all.slice(seen);
  seen = all.length;
  return fresh.join(', ') || 'nothing';
};
const threw = (call) => {
  try {
    return `no error: ${call()}`;
  } catch (error) {
    return `${error.name}: ${error.message}`;
  }
};
const print = (line) => console.log(line);

app.whenReady().then(() => {
  print(`loaded: ${sent()}`);
  const suspension = powerSaveBlocker.start('prevent-app-suspension');
  print(`start ${suspension}: ${sent()}; held ${log.isHeld(0)} ${log.isHeld(1)}`);
  const display = powerSaveBlocker.start('prevent-display-sleep');
  print(`start ${display}: ${sent()}; held ${log.isHeld(0)} ${log.isHeld(1)}`);
  print(`stop ${display}: ${powerSaveBlocker.stop(display)}, ${sent()}`);
  print(`stop ${display} again: ${powerSaveBlocker.stop(display)}, ${sent()}`);
  print(`started: ${powerSaveBlocker.isStarted(suspension)} ${powerSaveBlocker.isStarted(display)}`);
  print(`stop ${suspension}: ${powerSaveBlocker.stop(suspension)}, ${sent()}; held ${log.isHeld(0)}`);
  print(`stop 99: ${powerSaveBlocker.stop(99)}, ${sent()}`);
  print(`bad type: ${threw(() => powerSaveBlocker.start('prevent-everything'))}`);
  print(`no type: ${threw(() => powerSaveBlocker.start())}`);
  print(`bad id: ${threw(() => powerSaveBlocker.stop('one'))}`);
  print(`wrong receiver: ${threw(() => powerSaveBlocker.isStarted.call({}, 0))}`);
  // A display blocker first, then after the last stop one of the other type.
  const first = powerSaveBlocker.start('prevent-display-sleep');
  print(`start ${first}: ${sent()}`);
  powerSaveBlocker.stop(first);
  print(`stop ${first}: ${sent()}`);
  const again = powerSaveBlocker.start('prevent-app-suspension');
  print(`start ${again}: ${sent()}`);
  powerSaveBlocker.stop(again);
  app.quit();
});

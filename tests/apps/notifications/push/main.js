// The push notifications module of this platform: one event emitter with no members of its own,
// the same object on every load, that nothing emits on and scripts cannot make more of. Prints
// one line per check and quits.
const { app, pushNotifications } = require('brindlex');
const { EventEmitter } = require('events');

const print = (line) => console.log(line);
const own = (object) => Object.getOwnPropertyNames(object).filter((name) => name !== 'constructor');

print(`same object: ${pushNotifications === process._linkedBinding('brindlex_push_notifications').pushNotifications}`);
print(`class ${pushNotifications.constructor.name}, an emitter ${pushNotifications instanceof EventEmitter}`);
print(`own members: [${own(pushNotifications)}] [${own(Object.getPrototypeOf(pushNotifications))}]`);
try {
  new pushNotifications.constructor();
} catch (error) {
  print(`made by a script: ${error.name}: ${error.message}`);
}
let heard = 0;
pushNotifications.on('received-apns-notification', () => ++heard);
app.whenReady().then(() => setTimeout(() => {
  print(`heard ${heard}; a script's own emit reaches its listener: ${pushNotifications.emit('received-apns-notification')}`);
  app.quit();
}, 100));

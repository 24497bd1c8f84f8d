// Requires the runtime's module and prints, a line each, what the test checks of its members.
const brindlex = require('brindlex');
const { app } = brindlex;
const print = (label, value) => console.log(`${label}: ${JSON.stringify(value)}`);

print('one module', require('brindlex') === brindlex && Object.isFrozen(brindlex));
print('app as the native module gives it', app === process._linkedBinding('brindlex_application').app);
print('a module of several exports under its name',
      brindlex.webContents === process._linkedBinding('brindlex_web_contents'));
print('the runtime\'s own modules', ['Archive', 'archive', 'setEventEmitterPrototype', 'eventEmitter',
                                    'buildFeatures', 'reserved'].filter((name) => name in brindlex));
print('from a module of the application', require('./other').sameApp);
app.quit();

// Gives the default session permission handlers through the provisional module, removes them,
// and prints what a wrong argument throws.
const permissions = process._linkedBinding('brindlex_session_permissions');

permissions.setPermissionRequestHandler((contents, permission, callback) => callback(false));
permissions.setPermissionCheckHandler(() => false);
permissions.setDevicePermissionHandler(() => false);
permissions.setUSBProtectedClassesHandler((details) => details.protectedClasses);
permissions.setBluetoothPairingHandler((details, callback) => callback({ confirmed: false }));
permissions.setDisplayMediaRequestHandler((request, callback) => callback(null));
permissions.setPermissionRequestHandler(null);
permissions.setPermissionCheckHandler(null);
permissions.setDevicePermissionHandler(null);
permissions.setUSBProtectedClassesHandler(null);
permissions.setBluetoothPairingHandler(null);
permissions.setDisplayMediaRequestHandler(null);
console.log('set and removed');
// undefined, or no argument, removes a handler as null does.
for (const setter of ['setPermissionRequestHandler', 'setPermissionCheckHandler',
  'setDevicePermissionHandler', 'setUSBProtectedClassesHandler', 'setBluetoothPairingHandler',
  'setDisplayMediaRequestHandler']) {
  permissions[setter](() => false);
  permissions[setter](undefined);
  permissions[setter](() => false);
  permissions[setter]();
}
console.log('removed with undefined and with nothing');
const session = permissions.defaultSession;
console.log(`${session.constructor.name} ${session === permissions.defaultSession} ${typeof session.on}`);
for (const wrong of [42, 'deny', true]) {
  try {
    permissions.setPermissionRequestHandler(wrong);
    console.log('accepted', String(wrong));
  } catch (error) {
    console.log(`${error.name}: ${error.message}`);
  }
}
for (const setter of ['setPermissionCheckHandler', 'setDisplayMediaRequestHandler']) {
  try {
    permissions[setter]({});
  } catch (error) {
    console.log(`${error.name}: ${error.message}`);
  }
}
process._linkedBinding('brindlex_application').app.quit();

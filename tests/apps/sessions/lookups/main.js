// The session module's lookups: what they refuse, which sessions they give and what each says of
// itself; then quits.
const path = require('path');
const { app, session } = require('brindlex');

function attempt(label, run) {
  try {
    console.log(`${label}: ${run()}`);
  } catch (error) {
    console.log(`${label}: ${error.name}: ${error.message}`);
  }
}

attempt('before ready', () => session.fromPartition('persist:early'));

const created = [];
app.on('session-created', (made) => created.push(made));

app.whenReady().then(() => {
  const kept = session.fromPartition('persist:kept');
  console.log(`same object twice: ${kept === session.fromPartition('persist:kept')}`);
  console.log(`the prefix alone is the default session: ` +
              `${session.fromPartition('persist:') === session.defaultSession}`);
  console.log(`the empty name is the default session: ` +
              `${session.fromPartition('') === session.defaultSession}`);
  const scratch = session.fromPartition('Persist:kept');
  console.log(`a prefix in another case is in memory: ${!scratch.isPersistent()}`);
  for (const [name, made] of [['default', session.defaultSession], ['kept', kept],
                              ['scratch', scratch]]) {
    const where = made.storagePath === null ? 'null'
      : path.relative(app.getPath('sessionData'), made.storagePath) || '(the session data)';
    console.log(`${name}: persistent ${made.isPersistent()}, storage ${where}, ` +
                `getStoragePath agrees ${made.getStoragePath() === made.storagePath}`);
  }
  for (const name of ['../outside', 'a/b', 'persist:a\\b', 'a\u0000b']) {
    attempt(`partition ${JSON.stringify(name)}`, () => session.fromPartition(name));
  }
  const names = new Map([[kept, 'kept'], [session.defaultSession, 'default'], [scratch, 'scratch']]);
  console.log(`created once each: ${created.map((made) => names.get(made)).join(' ')}`);
  const own = path.join(app.getPath('userData'), 'own-folder');
  console.log(`a folder of its own: ${session.fromPath(own).storagePath === own}`);
  attempt('an empty path', () => session.fromPath(''));
  attempt('a relative path', () => session.fromPath('relative/folder'));
  attempt('the constructor', () => new session.Session());
  attempt('a method on another object',
          () => session.Session.prototype.isPersistent.call({}));
  console.log(`the cookie object stays: ${kept.cookies === kept.cookies}`);

  kept.setUserAgent('Tester/1');
  console.log(`user agent: ${kept.getUserAgent()}`);
  attempt('user agent with CR LF', () => kept.setUserAgent('Tester/2\r\nX-Injected: 1'));
  console.log(`user agent after: ${kept.getUserAgent()}`);
  attempt('clearing an unknown storage', () => kept.clearStorageData({ storages: ['cookie'] }));
  attempt('clearing an unknown quota', () => kept.clearStorageData({ quotas: ['persistent'] }));
  attempt('a relative download path', () => kept.setDownloadPath('downloads'));
  app.quit();
});

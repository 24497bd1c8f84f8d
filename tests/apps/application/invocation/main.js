// Calls the application object's methods the wrong ways and prints what each call gave.
const { app } = process._linkedBinding('brindlex_application');

function attempt(label, call) {
  try {
    const result = call();
    console.log(`${label}: ${JSON.stringify(result)}`);
  } catch (error) {
    console.log(`${label}: ${error.constructor.name}: ${error.message}`);
  }
}

attempt('packaged', () => app.isPackaged);
attempt('an object method on another receiver', () => app.getPath.call({}, 'home'));
attempt('a controller method on another receiver', () => app.isReady.call({}));
attempt('construction', () => new app.getAppPath());
attempt('no argument', () => app.getPath());
attempt('a number for a text', () => app.getPath(5));
attempt('one argument of two', () => app.setPath('home'));
attempt('the empty operation without a text', () => app.setDesktopEntryName());
attempt('the empty operation', () => app.setDesktopEntryName('anything'));
attempt('the application path of null', () => (app.setAppPath(null), app.getAppPath()));
attempt('the application path of ""', () => (app.setAppPath(''), app.getAppPath()));
attempt('the application path of undefined', () => app.setAppPath(undefined));
attempt('the application path unchanged', () => (app.setAppPath('/a/../b//c'), app.getAppPath()));
attempt('the log folder of a number', () => app.setAppLogsPath(5));
attempt('the log folder of a relative path', () => app.setAppLogsPath('logs'));
attempt('a relative path', () => app.setPath('home', 'relative'));
attempt('an unknown name', () => app.setPath('nowhere', '/tmp'));
attempt('an uncloneable lock value', () => app.requestSingleInstanceLock({ f() {} }));
attempt('the lock after that', () => app.hasSingleInstanceLock());
attempt('the system locale before ready', () => app.getSystemLocale());
attempt('accessibility before ready', () => app.setAccessibilitySupportEnabled(true));
attempt('the sandbox before ready', () => app.enableSandbox());
attempt('the preferred languages', () => app.getPreferredSystemLanguages().every((l) => typeof l === 'string'));
attempt('an application user model id', () => app.setAppUserModelId('com.example.invocation'));
attempt('the badge', () =>
  [app.setBadgeCount(5), app.getBadgeCount(), app.setBadgeCount({}), app.getBadgeCount()]);
attempt('login-item settings', () => Object.keys(app.getLoginItemSettings({ path: 5 })));
attempt('login-item settings without settings', () => app.setLoginItemSettings());
attempt('user tasks, one of them bad', () =>
  app.setUserTasks([{ program: '/bin/true', title: 'ok' }, { title: 'no program' }]));
attempt('user tasks with an icon path and no index', () =>
  app.setUserTasks([{ program: null, title: 't', iconPath: null }]));
attempt('user tasks', () => app.setUserTasks([{ program: null, title: 't', description: 5 }]));
attempt('the jump-list settings', () => app.getJumpListSettings());
attempt('a jump list of a number', () => app.setJumpList(5));
attempt('no jump list', () => app.setJumpList(null));
attempt('the emoji panel', () => app.isEmojiPanelSupported());
attempt('about-panel options of a number', () => app.setAboutPanelOptions(5));
attempt('a protocol client', () =>
  [app.isDefaultProtocolClient('x'), app.setAsDefaultProtocolClient('x', '/a', ['b'])]);
attempt('translated', () => app.runningUnderARM64Translation);
attempt('the host resolver before ready', () => app.configureHostResolver({}));
app.setProxy({}).catch((error) => console.log(`a proxy before ready: ${error.message}`));
attempt('a relaunch', () => app.relaunch({ execPath: '/bin/true', args: [] }));
attempt('a user agent fallback', () => {
  const original = app.userAgentFallback;
  app.userAgentFallback = 'Agent/1';
  const changed = app.userAgentFallback;
  app.userAgentFallback = '';
  return [changed, app.userAgentFallback === original];
});

app.on('accessibility-support-changed', (event, enabled) =>
  console.log(`accessibility-support-changed ${enabled}`));
app.whenReady().then(() => {
  attempt('the sandbox after ready', () => app.enableSandbox());
  attempt('accessibility after ready', () => app.setAccessibilitySupportEnabled(true));
  attempt('accessibility read', () => app.isAccessibilitySupportEnabled());
  attempt('the system locale after ready', () => app.getSystemLocale());
  attempt('the country', () => app.getLocaleCountryCode());
  attempt('a secure-DNS mode of a number', () => app.configureHostResolver({ secureDnsMode: 1 }));
  attempt('a proxy of a number', () => app.setProxy(5));
  const settle = (label, promise) => promise.then(
    (value) => console.log(`${label}: ${JSON.stringify(value)}`),
    (error) => console.log(`${label}: ${error.message}`));
  // In order: each proxy answer reads the settings the call before it left.
  settle('a proxy of an unknown mode', app.setProxy({ mode: 'sideways', proxyRules: 'p:1' }))
    .then(() => settle('unreadable proxy rules', app.setProxy({ proxyRules: 'p:0' })))
    .then(() => settle('a proxy of rules', app.setProxy({
      proxyRules: 'https=secure:8443;plain:3128', proxyBypassRules: '*.local' })))
    .then(() => Promise.all(['https://example.com/', 'http://example.com/', 'http://a.local/']
      .map((url) => app.resolveProxy(url))))
    .then((proxies) => console.log(`the proxies: ${JSON.stringify(proxies)}`))
    .then(() => settle('the proxy of no URL', app.resolveProxy('not a url')))
    .then(() => settle('a direct proxy', app.setProxy({ mode: 'direct', proxyRules: 'p:1' })))
    .then(() => settle('the proxy', app.resolveProxy('https://example.com/')))
    .then(() => app.quit());
  attempt('the metrics', () => {
    const [main] = app.getAppMetrics();
    return [main.type, main.pid === process.pid, typeof main.cpu.percentCPUUsage,
            main.memory.workingSetSize > 0, typeof main.sandboxed];
  });
});

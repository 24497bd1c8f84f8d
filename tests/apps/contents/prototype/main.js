// The contents class's prototype: every member the class defines, in its order, is a method (or,
// for the last seven, a read-only property), and every member works on a live object or throws
// the destroyed-object error on a destroyed one. Prints the members the class does not define yet.
const { app } = require('brindlex');
const { WebContents } = require('brindlex').webContents;

const methods = [
  'isDestroyed', 'destroy', 'close', 'getBackgroundThrottling', 'setBackgroundThrottling',
  'getProcessId', 'getOSProcessId', 'equal', '_loadURL', 'reload', 'reloadIgnoringCache',
  'downloadURL', 'getURL', 'getTitle', 'isLoading', 'isLoadingMainFrame', 'isWaitingForResponse',
  'stop', 'canGoBack', 'goBack', 'canGoForward', 'goForward', 'canGoToOffset', 'goToOffset',
  'canGoToIndex', 'goToIndex', 'getActiveIndex', 'clearHistory', 'length', 'isCrashed',
  'forcefullyCrashRenderer', 'setUserAgent', 'getUserAgent', 'savePage', 'openDevTools',
  'closeDevTools', 'isDevToolsOpened', 'isDevToolsFocused', 'getDevToolsTitle',
  'setDevToolsTitle', 'enableDeviceEmulation', 'disableDeviceEmulation', 'toggleDevTools',
  'inspectElement', 'setIgnoreMenuShortcuts', 'setAudioMuted', 'isAudioMuted',
  'isCurrentlyAudible', 'undo', 'redo', 'cut', 'copy', 'centerSelection', 'paste',
  'pasteAndMatchStyle', 'delete', 'selectAll', 'unselect', 'scrollToTop', 'scrollToBottom',
  'adjustSelection', 'replace', 'replaceMisspelling', 'findInPage', 'stopFindInPage', 'focus',
  'isFocused', 'sendInputEvent', 'beginFrameSubscription', 'endFrameSubscription', 'startDrag',
  'attachToIframe', 'detachFromOuterFrame', 'isOffscreen', 'startPainting', 'stopPainting',
  'isPainting', 'setFrameRate', 'getFrameRate', 'invalidate', 'setZoomLevel', 'getZoomLevel',
  'setZoomFactor', 'getZoomFactor', 'getType', '_getPreloadPaths', 'getLastWebPreferences',
  'getOwnerBrowserWindow', 'inspectServiceWorker', 'inspectSharedWorker',
  'inspectSharedWorkerById', 'getAllSharedWorkers', '_print', '_printToPDF',
  '_setPendingChildWebSettings', 'addWorkSpace', 'removeWorkSpace', 'showDefinitionForSelection',
  'copyImageAt', 'capturePage', 'setEmbedder', 'setDevToolsWebContents', 'getNativeView',
  'isBeingCaptured', 'setWebRTCIPHandlingPolicy', 'setWebRTCUDPPortRange', 'getMediaSourceId',
  'getWebRTCIPHandlingPolicy', 'getWebRTCUDPPortRange', 'takeHeapSnapshot',
  'setImageAnimationPolicy', '_getProcessMemoryInfo',
];
const properties = ['id', 'session', 'hostWebContents', 'devToolsWebContents', 'debugger',
                    'mainFrame', 'opener'];

app.whenReady().then(() => {
  const { prototype } = WebContents;
  const missing = [];
  const wrong = [];
  for (const name of methods) {
    const descriptor = Object.getOwnPropertyDescriptor(prototype, name);
    if (!descriptor)
      missing.push(name);
    else if (typeof descriptor.value !== 'function')
      wrong.push(`${name} is not a method`);
  }
  for (const name of properties) {
    const descriptor = Object.getOwnPropertyDescriptor(prototype, name);
    if (!descriptor)
      missing.push(name);
    else if (typeof descriptor.get !== 'function' || descriptor.set)
      wrong.push(`${name} is not a read-only property`);
  }
  // The defined ones keep the class's order.
  const own = Object.getOwnPropertyNames(prototype);
  const order = [...methods, ...properties].filter((name) => own.includes(name));
  const positions = order.map((name) => own.indexOf(name));
  const inOrder = positions.every((position, i) => i === 0 || position > positions[i - 1]);

  // A destroyed object: every member but isDestroyed throws the destroyed-object TypeError.
  const contents = new WebContents({ show: false });
  contents.destroy();
  setTimeout(() => {
    const silent = [];
    for (const name of methods.filter((name) => name !== 'isDestroyed' && prototype[name])) {
      try {
        prototype[name].call(contents);
        if (name !== 'destroy')
          silent.push(name);
      } catch (error) {
        if (!(error instanceof TypeError))
          silent.push(`${name} (${error.name})`);
      }
    }
    console.log(`defined: ${methods.length + properties.length - missing.length} of ` +
                `${methods.length + properties.length}, in order ${inOrder}`);
    console.log(`wrong kinds: ${wrong.join(', ') || 'none'}`);
    console.log(`destroyed and silent: ${silent.join(', ') || 'none'}`);
    console.log(`isDestroyed: ${contents.isDestroyed()}, on a plain object: ${prototype.isDestroyed.call({})}`);
    console.log(`missing: ${missing.join(' ')}`);
    app.quit();
  }, 100);
});

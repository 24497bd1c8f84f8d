'use strict';

// The contents class's members that are made of its native ones (src/api/contents_module.cc;
// docs/api/contents.md): loadURL's promise, the navigation history object, executeJavaScript on
// the main frame and the memory figures' promise.
//
// Parameters: WebContents (the class).

const { prototype } = WebContents;

// Settles when the page's main frame finishes loading (resolved) or fails to (rejected with an
// Error carrying errno, code and url); a load that never starts (a URL that is not valid, say)
// fails at once. Bad options throw, as the native load does. A failed load is the page's news,
// told by did-fail-load too, not a fault of the main script: a caller that never looks at the
// promise does not get an unhandled rejection, which would end the main process.
function loadURL(url, options = {}) {
  const contents = this;
  let cleanup;
  const loaded = new Promise((resolve, reject) => {
    const finished = () => {
      cleanup();
      resolve();
    };
    const failed = (event, errno, code, failedURL, isMainFrame) => {
      if (!isMainFrame)
        return;
      cleanup();
      const error = new Error(`${code || 'ERR_FAILED'} (${errno}) loading '${failedURL}'`);
      Object.assign(error, { errno, code, url: failedURL });
      reject(error);
    };
    const destroyed = () => {
      cleanup();
      reject(new Error('The page went before it finished loading'));
    };
    cleanup = () => {
      contents.removeListener('did-finish-load', finished);
      contents.removeListener('did-fail-load', failed);
      contents.removeListener('destroyed', destroyed);
    };
    contents.on('did-finish-load', finished);
    contents.on('did-fail-load', failed);
    contents.on('destroyed', destroyed);
  });
  loaded.catch(() => {});
  try {
    contents._loadURL(url, options === undefined ? {} : options);
  } catch (error) {
    cleanup();
    throw error;
  }
  return loaded;
}

// The page's session history, as one object per contents object.
class NavigationHistory {
  #contents;

  constructor(contents) {
    this.#contents = contents;
  }

  canGoBack() { return this.#contents.canGoBack(); }
  canGoForward() { return this.#contents.canGoForward(); }
  canGoToOffset(offset) { return this.#contents.canGoToOffset(offset); }
  goBack() { this.#contents.goBack(); }
  goForward() { this.#contents.goForward(); }
  goToIndex(index) { this.#contents.goToIndex(index); }
  goToOffset(offset) { this.#contents.goToOffset(offset); }
  clear() { this.#contents.clearHistory(); }
  getActiveIndex() { return this.#contents.getActiveIndex(); }
  length() { return this.#contents.length(); }
  // { url, title }, or null for an index out of range.
  getEntryAtIndex(index) { return this.#contents._getNavigationEntry(index); }
  getAllEntries() {
    const entries = [];
    for (let i = 0, count = this.length(); i < count; ++i)
      entries.push(this.getEntryAtIndex(i));
    return entries;
  }
}

const histories = new WeakMap();

function navigationHistory() {
  let history = histories.get(this);
  if (!history) {
    history = new NavigationHistory(this);
    histories.set(this, history);
  }
  return history;
}

function executeJavaScript(code, userGesture) {
  const frame = this.mainFrame;
  if (!frame)
    return Promise.reject(new Error('The page has no main frame to run script in'));
  return arguments.length > 1 ? frame.executeJavaScript(code, userGesture) :
    frame.executeJavaScript(code);
}

function getProcessMemoryInfo() {
  return this._getProcessMemoryInfo();
}

Object.defineProperties(prototype, {
  loadURL: { value: loadURL, writable: true, configurable: true },
  navigationHistory: { get: navigationHistory, configurable: true },
  executeJavaScript: { value: executeJavaScript, writable: true, configurable: true },
  getProcessMemoryInfo: { value: getProcessMemoryInfo, writable: true, configurable: true },
});

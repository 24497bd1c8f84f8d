'use strict';

// The page-side messaging of a context where the application's preload runs: the main process's
// messages become events of the context's messaging object (the `ipc` member of the `brindlex`
// module), by channel. The object keeps its own methods (send, invoke, sendSync, sendToHost,
// postMessage); this adds its listener methods, as own members that lists of its keys skip, and
// answers the message hook that the renderer calls once per message.
//
// A listener is called as listener(event, ...args): a channel message's arguments (the array the
// main process sent; a value that is no array is the one argument), or a port message's message,
// with the transferred ports in `event.ports` (empty for a channel message).
// The runtime's internal messages are not the application's and reach no listener.
//
// Parameters: ipc (the context's RendererIpcObject). Returns the message hook object.

const listeners = new Map();

function checkListener(listener) {
  if (typeof listener !== 'function')
    throw new TypeError(`The "listener" argument must be of type function. Received ${typeof listener}`);
}

function checkChannel(channel) {
  if (typeof channel !== 'string')
    throw new TypeError(`The "channel" argument must be of type string. Received ${typeof channel}`);
}

function addListener(channel, listener, once) {
  checkChannel(channel);
  checkListener(listener);
  let list = listeners.get(channel);
  if (!list)
    listeners.set(channel, list = []);
  list.push({ listener, once });
  return ipc;
}

function removeListener(channel, listener) {
  checkChannel(channel);
  checkListener(listener);
  const list = listeners.get(channel);
  if (!list)
    return ipc;
  // The most recently added registration goes, as with an emitter.
  for (let i = list.length - 1; i >= 0; --i) {
    if (list[i].listener === listener) {
      list.splice(i, 1);
      break;
    }
  }
  if (list.length === 0)
    listeners.delete(channel);
  return ipc;
}

const methods = {
  on(channel, listener) {
    return addListener(channel, listener, false);
  },
  once(channel, listener) {
    return addListener(channel, listener, true);
  },
  removeListener,
  off: removeListener,
  removeAllListeners(channel) {
    if (channel === undefined)
      listeners.clear();
    else
      listeners.delete(channel);
    return ipc;
  },
  listenerCount(channel) {
    return listeners.get(channel)?.length ?? 0;
  },
};
for (const [name, method] of Object.entries(methods))
  Object.defineProperty(ipc, name, { value: method, writable: true, configurable: true });

function dispatch(channel, event, args) {
  const list = listeners.get(channel);
  if (!list)
    return;
  // Listeners added or removed by a listener take effect from the next message.
  for (const entry of [...list]) {
    if (entry.once)
      removeListener(channel, entry.listener);
    Reflect.apply(entry.listener, ipc, [event, ...args]);
  }
}

return {
  onMessage(internal, channel, ports, args) {
    if (internal)
      return;
    // The main process sends a call's arguments as one array (a port message's is its message);
    // a lone value that is no array is the one argument.
    dispatch(channel, { sender: ipc, ports }, Array.isArray(args) ? args : [args]);
  },
};

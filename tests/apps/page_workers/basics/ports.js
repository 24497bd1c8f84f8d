// Takes a port and a buffer from the page, answers through the port with a channel of its own,
// then ends itself: nothing it would do after close() reaches the page.
onmessage = ({ data, ports: [port] }) => {
  const inner = new MessageChannel();
  inner.port2.onmessage = (event) => {
    port.postMessage(`through a worker's own channel: ${event.data}; got ${data.buffer.byteLength} bytes`);
    close();
    postMessage('after close');
  };
  inner.port1.postMessage('hello');
};

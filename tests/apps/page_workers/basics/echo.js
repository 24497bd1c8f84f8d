// Answers each message with what it got, the worker's name and how the copy looks.
onmessage = (event) => {
  const data = event.data;
  postMessage({ echo: data, name: self.name, isMap: data instanceof Map, ports: event.ports.length });
};

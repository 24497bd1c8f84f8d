function add(a, b) {
  const sum = a + b;
  debugger;
  return sum;
}
function scale(value) {
  const factor = 10;
  return value * factor;
}

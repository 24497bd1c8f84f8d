async function later(value) {
  await new Promise((resolve) => setTimeout(resolve, 1));
  return value;
}
later('resolved').then((value) => console.log(`then: ${value}`));
console.log('before');

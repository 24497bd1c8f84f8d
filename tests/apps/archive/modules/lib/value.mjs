export const value = 'from value.mjs';

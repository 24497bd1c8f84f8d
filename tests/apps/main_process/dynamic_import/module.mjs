import common from './common.js';

export const answer = common.answer;

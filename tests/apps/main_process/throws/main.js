// Fails while the application loads.
throw new Error('the main script broke on purpose');

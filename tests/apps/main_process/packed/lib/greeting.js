exports.greeting = 'packed application';

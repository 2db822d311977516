// The xterm.js headless terminal as the receive benchmark's peer. It reads the benchmark's
// three streams from the files named on its command line, then answers one request a line on
// standard input: "plain", "addressed" or "utf8" runs that stream once through a new 80 x 24
// terminal in 1000-byte writes (as the port layer hands over receive buffers) and prints the
// seconds it took until the terminal had parsed the last byte. xterm.js drops what is written
// beyond 50 MB ahead of its parser, so the writes wait for the parser every megabyte, as a
// program that keeps to the terminal's flow control does.
'use strict';
const fs = require('fs');
const readline = require('readline');
const { Terminal } = require('@xterm/headless');

const kReceiveBuffer = 1000;
const kWritesAhead = 1000;  // about a megabyte
const streams = {
  plain: fs.readFileSync(process.argv[2]),
  addressed: fs.readFileSync(process.argv[3]),
  utf8: fs.readFileSync(process.argv[4]),
};

function Parsed(term) {
  return new Promise((resolve) => term.write('', resolve));
}

async function RunOnce(stream) {
  const term = new Terminal({ cols: 80, rows: 24, scrollback: 0, allowProposedApi: true });
  const start = process.hrtime.bigint();
  let writes = 0;
  for (let pos = 0; pos < stream.length; pos += kReceiveBuffer) {
    term.write(stream.subarray(pos, Math.min(pos + kReceiveBuffer, stream.length)));
    if (++writes % kWritesAhead === 0) await Parsed(term);
  }
  await Parsed(term);
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  // The first cell, read as the other terminals' runs read theirs.
  term.buffer.active.getLine(0)?.getCell(0)?.getChars();
  term.dispose();
  return seconds;
}

const input = readline.createInterface({ input: process.stdin });
let queue = Promise.resolve();
input.on('line', (line) => {
  const stream = streams[line.trim()];
  queue = queue.then(async () => {
    if (!stream) {
      process.stdout.write('error\n');
      return;
    }
    process.stdout.write(`${await RunOnce(stream)}\n`);
  });
});
process.stdout.write('ready\n');

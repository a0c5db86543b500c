// The page's sound: blocks of samples made by the engine, the first ones
// handed over when the processor is made (so that it never starts on an
// empty queue), the others by the port as it asks, are played in order; the processor tells how many it has played and
// asks for more while fewer than `low` wait. Once told the song has ended it
// says so when the last sample has played.
"use strict";

class MelotarSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const given = options.processorOptions || {};
    this.blocks = given.blocks || [];
    this.offset = 0; // into the first block
    this.queued = this.blocks.reduce((sum, block) => sum + block.length, 0);
    this.played = 0;
    this.ending = Boolean(given.ended);
    this.told = false;
    this.low = given.low || 16384;
    this.asked = false;
    this.port.onmessage = (event) => {
      const message = event.data;
      if (message.samples) {
        this.blocks.push(message.samples);
        this.queued += message.samples.length;
        this.asked = false;
      }
      if (message.ended) this.ending = true;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let filled = 0;
    while (filled < out.length && this.blocks.length > 0) {
      const block = this.blocks[0];
      const run = Math.min(out.length - filled, block.length - this.offset);
      out.set(block.subarray(this.offset, this.offset + run), filled);
      filled += run;
      this.offset += run;
      if (this.offset === block.length) {
        this.blocks.shift();
        this.offset = 0;
      }
    }
    out.fill(0, filled);
    for (let channel = 1; channel < outputs[0].length; channel++) outputs[0][channel].set(out);
    this.queued -= filled;
    this.played += filled;
    if (!this.ending && !this.asked && this.queued < this.low) {
      this.asked = true;
      this.port.postMessage({ need: true, played: this.played });
    } else if (filled > 0 && (this.played & 4095) < filled) {
      this.port.postMessage({ played: this.played });
    }
    if (this.ending && this.queued === 0 && !this.told) {
      this.told = true;
      this.port.postMessage({ done: true, played: this.played });
    }
    return true;
  }
}

registerProcessor("melotar-sound", MelotarSound);

// The members of a ZIP archive, read in the browser: the central directory
// found from its end record, each member's data found by its local header,
// stored members taken as they are and deflated ones inflated by the
// browser's DecompressionStream, each checked against its CRC-32. Only this
// container walk is done here; every world is read by the engine.
"use strict";

const ZipArchive = (() => {
  const kEndRecord = 0x06054b50;
  const kDirectoryEntry = 0x02014b50;
  const kLocalHeader = 0x04034b50;

  let crcTable = null;
  function crc32(bytes) {
    if (!crcTable) {
      crcTable = new Uint32Array(256);
      for (let n = 0; n < 256; n++) {
        let c = n;
        for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c >>> 0;
      }
    }
    let crc = 0xffffffff;
    for (let i = 0; i < bytes.length; i++) crc = crcTable[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    return (crc ^ 0xffffffff) >>> 0;
  }

  function findEndRecord(view) {
    // The end record is 22 bytes, after it a comment of up to 65535.
    const last = view.byteLength - 22;
    for (let at = last; at >= 0 && at >= last - 65535; at--) {
      if (view.getUint32(at, true) === kEndRecord) return at;
    }
    throw new Error("not a ZIP archive that can be read (no end record)");
  }

  // The members: {name, method, compressedSize, size, crc, localOffset}.
  function listMembers(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const end = findEndRecord(view);
    const count = view.getUint16(end + 10, true);
    const directorySize = view.getUint32(end + 12, true);
    let at = view.getUint32(end + 16, true);
    if (count === 0xffff || at === 0xffffffff) throw new Error("a ZIP64 archive, which the page does not read");
    if (at + directorySize > end) throw new Error("the archive's directory lies past its end (damaged)");
    const members = [];
    const decoder = new TextDecoder("utf-8");
    const latin = new TextDecoder("latin1");
    for (let i = 0; i < count; i++) {
      if (at + 46 > end || view.getUint32(at, true) !== kDirectoryEntry) {
        throw new Error("the archive's directory is damaged at entry " + (i + 1));
      }
      const flags = view.getUint16(at + 8, true);
      const nameLength = view.getUint16(at + 28, true);
      const extraLength = view.getUint16(at + 30, true);
      const commentLength = view.getUint16(at + 32, true);
      const nameBytes = bytes.subarray(at + 46, at + 46 + nameLength);
      members.push({
        name: (flags & 0x800 ? decoder : latin).decode(nameBytes),
        flags,
        method: view.getUint16(at + 10, true),
        crc: view.getUint32(at + 16, true),
        compressedSize: view.getUint32(at + 20, true),
        size: view.getUint32(at + 24, true),
        localOffset: view.getUint32(at + 42, true),
      });
      at += 46 + nameLength + extraLength + commentLength;
    }
    return members;
  }

  async function inflate(data) {
    const stream = new Blob([data]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // The bytes of one member; throws an Error saying what is wrong with it.
  async function readMember(bytes, member) {
    if (member.flags & 1) throw new Error("encrypted, which the page does not read");
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const at = member.localOffset;
    if (at + 30 > bytes.length || view.getUint32(at, true) !== kLocalHeader) throw new Error("its header is damaged");
    const start = at + 30 + view.getUint16(at + 26, true) + view.getUint16(at + 28, true);
    if (start + member.compressedSize > bytes.length) throw new Error("it runs past the end of the archive");
    const data = bytes.subarray(start, start + member.compressedSize);
    let out;
    if (member.method === 0) {
      out = data;
    } else if (member.method === 8) {
      try {
        out = await inflate(data);
      } catch (error) {
        throw new Error("its compressed data is damaged");
      }
    } else {
      throw new Error("compressed by method " + member.method + ", which the page does not read");
    }
    if (out.length !== member.size || crc32(out) !== member.crc) throw new Error("its data is damaged (CRC or size)");
    return out;
  }

  return { listMembers, readMember, crc32 };
})();

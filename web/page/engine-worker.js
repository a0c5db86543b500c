// The engine on its own thread, so that no file, however large or odd, can
// stop the page: the page asks by message and the worker answers each call
// ({id, result} or {id, error}). Collections and song streams stay here,
// named by number.
"use strict";
importScripts("melotar-engine.js", "zip.js");

const EngineCalls = (() => {
  const engineReady = createMelotarEngine();
  const collections = new Map();
  const streams = new Map();
  let lastId = 0;

  function stem(name) {
    const base = name.split("/").pop();
    const dot = base.lastIndexOf(".");
    return dot > 0 ? base.slice(0, dot) : base;
  }

  // "name: message", unless the engine's message already names the file.
  function prefixed(name, message) {
    return message.startsWith(name + ": ") ? message : name + ": " + message;
  }

  function describe(engine, id, translator) {
    const collection = collections.get(id);
    const info = JSON.parse(collection.describeJson(translator));
    info.id = id;
    return info;
  }

  // The worlds of an archive into `collection`; each member that cannot be
  // read gives a line in `problems`.
  async function addArchive(engine, collection, name, bytes, problems) {
    for (const member of ZipArchive.listMembers(bytes)) {
      if (!engine.isWorldName(member.name)) continue;
      const tooLarge = engine.tooLargeMessage(member.name, member.size);
      if (tooLarge) {
        problems.push(name + "/" + tooLarge);
        continue;
      }
      try {
        collection.addArchiveWorld(member.name, await ZipArchive.readMember(bytes, member));
      } catch (error) {
        problems.push(name + "/" + member.name + ": " + error.message);
      }
    }
    return collection.finishArchive(stem(name));
  }

  const calls = {
    async open(engine, name, bytes, translator) {
      const problems = [];
      const collection = new engine.Collection();
      let problem;
      try {
        problem = engine.isArchiveName(name)
          ? await addArchive(engine, collection, name, bytes, problems)
          : collection.openFile(name, bytes);
      } catch (error) {
        problem = prefixed(name, error.message);
      }
      if (problem) {
        collection.delete();
        return { problems: problems.concat([problem]) };
      }
      const id = ++lastId;
      collections.set(id, collection);
      let info;
      try {
        info = describe(engine, id, translator);
      } catch (error) {
        calls.close(engine, id);
        return { problems: problems.concat([prefixed(name, error.message)]) };
      }
      if (info.note) problems.push(name + ": " + info.note);
      return { info, problems };
    },
    describe(engine, id, translator) {
      return describe(engine, id, translator);
    },
    close(engine, id) {
      const collection = collections.get(id);
      if (collection) collection.delete();
      collections.delete(id);
    },
    songsFor(engine, id, translator) {
      return collections.get(id).songsFor(translator);
    },
    startStream(engine, id, song, translator, rate, volume) {
      const collection = collections.get(id);
      const stream = new engine.SongStream(collection, song, translator, rate, volume);
      const streamId = ++lastId;
      streams.set(streamId, stream);
      const marks = JSON.parse(stream.lineMarksJson());
      return { streamId, totalSamples: stream.totalSamples(), marks, lines: marks.map((line) => line.text) };
    },
    nextSamples(engine, streamId, count) {
      const stream = streams.get(streamId);
      if (!stream) return { samples: new Float32Array(0), ended: true };
      const samples = stream.next(count).slice();
      return { samples, ended: stream.ended() };
    },
    endStream(engine, streamId) {
      const stream = streams.get(streamId);
      if (stream) stream.delete();
      streams.delete(streamId);
    },
    wav(engine, id, songs, translator, rate, volume) {
      return collections.get(id).wav(songs, translator, rate, volume);
    },
  };

  function errorText(error) {
    if (typeof error === "number") return "the engine failed (" + error + ")";
    return (error && error.message) || String(error);
  }

  self.onmessage = async (event) => {
    const { id, method, args } = event.data;
    try {
      const engine = await engineReady;
      const result = await calls[method](engine, ...args);
      const transfer = [];
      if (result && result.samples) transfer.push(result.samples.buffer);
      if (result instanceof Uint8Array) transfer.push(result.buffer);
      self.postMessage({ id, result }, transfer);
    } catch (error) {
      self.postMessage({ id, error: errorText(error) });
    }
  };
  return calls;
})();

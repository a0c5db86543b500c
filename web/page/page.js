// The page: files opened by the picker or dropped, their songs listed as the
// players list them, songs played through an AudioWorklet fed with the
// engine's samples a block at a time, and WAV files made by the engine. The
// engine runs in engine-worker.js; a call that takes too long ends that
// worker, says so, and a fresh one takes its place.
"use strict";

const MelotarPage = (() => {
  const kBlockSamples = 8192;
  // How long the engine may take over one call before the page stops it.
  const kCallSeconds = 30;
  // Files larger than this are not read at all: the page holds a file whole.
  const kMostFileBytes = 256 * 1024 * 1024;

  const $ = (id) => document.getElementById(id);
  const state = {
    worker: null,
    pending: new Map(),
    lastCall: 0,
    callSeconds: kCallSeconds,
    groups: [], // {name, id, info, entries: [{song, title, seconds, world}]}
    entries: [], // flat: {group, song, title, seconds, element}
    selected: -1,
    audio: null, // AudioContext, made on the first play
    workletLoaded: null,
    playing: null, // {entry, node, streamId, total, marks, lines, played, paused, ended}
  };

  // ---- the engine's worker ----
  function startWorker() {
    state.worker = new Worker("engine-worker.js");
    state.worker.onmessage = (event) => {
      const { id, result, error } = event.data;
      const call = state.pending.get(id);
      if (!call) return;
      state.pending.delete(id);
      clearTimeout(call.timer);
      if (error !== undefined) call.reject(new Error(error));
      else call.resolve(result);
    };
    state.worker.onerror = (event) => {
      event.preventDefault();
      restartWorker("the engine stopped (" + (event.message || "an error") + ")");
    };
  }

  function restartWorker(why) {
    state.worker.terminate();
    for (const call of state.pending.values()) {
      clearTimeout(call.timer);
      call.reject(new Error(why));
    }
    state.pending.clear();
    stopPlaying();
    // The collections lived in the worker that ended.
    state.groups = [];
    renderList();
    startWorker();
  }

  function call(method, ...args) {
    const id = ++state.lastCall;
    const transfer = args.filter((arg) => arg instanceof Uint8Array).map((arg) => arg.buffer);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(
        () => restartWorker("it took longer than " + state.callSeconds + " s, so the page stopped it"),
        state.callSeconds * 1000
      );
      state.pending.set(id, { resolve, reject, timer });
      state.worker.postMessage({ id, method, args }, transfer);
    });
  }

  // ---- messages ----
  function say(lines, problem) {
    const box = $("message");
    box.textContent = lines.join("\n");
    box.classList.toggle("problem", Boolean(problem) && lines.length > 0);
  }

  // ---- opening ----
  async function openFile(file, problems) {
    if (file.size > kMostFileBytes) {
      problems.push(file.name + ": larger than " + (kMostFileBytes >> 20) + " MB, which the page does not open");
      return;
    }
    if (file.size === 0) {
      problems.push(file.name + ": is empty");
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const answer = await call("open", file.name, bytes, translator());
    problems.push(...answer.problems);
    if (!answer.info) return;
    addGroup(file.name, answer.info);
    if (answer.info.songs.length === 0) problems.push(file.name + ": holds no songs");
  }

  async function openFiles(files) {
    const list = Array.from(files);
    if (list.length === 0) return;
    say(["Opening " + list.map((file) => file.name).join(", ") + "…"]);
    const problems = [];
    const started = performance.now();
    for (const file of list) {
      try {
        await openFile(file, problems);
      } catch (error) {
        problems.push(file.name + ": " + error.message);
      }
    }
    renderList();
    state.lastOpenMs = performance.now() - started;
    const songs = state.entries.length;
    say([songs + (songs === 1 ? " song" : " songs") + " listed."].concat(problems), problems.length > 0);
    if (state.selected < 0 && songs > 0) select(0);
  }

  function addGroup(name, info) {
    const group = { name, id: info.id, info, entries: [] };
    info.songs.forEach((song, i) => {
      group.entries.push({
        group,
        song: song.number,
        title: song.title,
        seconds: song.playingSeconds,
        world: info.members.length > 0 ? info.members[info.worlds[i]] : null,
      });
    });
    state.groups.push(group);
  }

  async function retitle() {
    // The times of the list follow the translator (the game's are its own).
    for (const group of state.groups) {
      const info = await call("describe", group.id, translator());
      group.entries.forEach((entry, i) => {
        if (info.songs[i]) entry.seconds = info.songs[i].playingSeconds;
      });
    }
    renderList();
  }

  // ---- the list ----
  function formatTime(seconds) {
    const whole = Math.max(0, seconds);
    const hours = Math.floor(whole / 3600);
    const minutes = Math.floor((whole % 3600) / 60);
    const rest = (whole % 60).toFixed(2).padStart(5, "0");
    return (hours > 0 ? hours + ":" + String(minutes).padStart(2, "0") : String(minutes)) + ":" + rest;
  }

  function heading(text) {
    const row = document.createElement("div");
    row.className = "group";
    row.setAttribute("role", "presentation");
    row.textContent = text;
    return row;
  }

  function renderList() {
    const list = $("song-list");
    list.textContent = "";
    state.entries = [];
    for (const group of state.groups) {
      const title = group.info.title ? group.info.title + " (" + group.name + ")" : group.name;
      list.appendChild(heading(title));
      let world = null;
      for (const entry of group.entries) {
        if (entry.world !== null && entry.world !== world) {
          world = entry.world;
          list.appendChild(heading(world));
        }
        const row = document.createElement("div");
        row.className = "song";
        row.setAttribute("role", "option");
        row.id = "song-" + state.entries.length;
        const index = state.entries.length;
        row.innerHTML = '<span class="number"></span><span class="title"></span><span class="seconds"></span>';
        row.children[0].textContent = entry.song + ".";
        row.children[1].textContent = entry.title;
        row.children[2].textContent = formatTime(entry.seconds);
        row.addEventListener("click", () => select(index));
        row.addEventListener("dblclick", () => play(index));
        entry.element = row;
        list.appendChild(row);
        state.entries.push(entry);
      }
      if (group.entries.length === 0) list.appendChild(heading("no songs"));
    }
    if (state.selected >= state.entries.length) state.selected = state.entries.length - 1;
    markRows();
  }

  function markRows() {
    state.entries.forEach((entry, i) => {
      entry.element.classList.toggle("selected", i === state.selected);
      entry.element.setAttribute("aria-selected", String(i === state.selected));
      entry.element.classList.toggle("playing", Boolean(state.playing) && state.playing.entry === entry);
    });
    const list = $("song-list");
    if (state.selected >= 0) {
      list.setAttribute("aria-activedescendant", "song-" + state.selected);
      state.entries[state.selected].element.scrollIntoView({ block: "nearest" });
    }
  }

  function select(index) {
    if (state.entries.length === 0) return;
    state.selected = Math.max(0, Math.min(state.entries.length - 1, index));
    markRows();
  }

  // ---- settings ----
  function translator() {
    return $("translator").value;
  }

  function volume() {
    const value = Number($("volume").value);
    return Number.isFinite(value) ? Math.max(0, Math.min(100, Math.round(value))) : 100;
  }

  // ---- sound ----
  async function audioContext() {
    if (!state.audio) {
      state.audio = new AudioContext();
      state.workletLoaded = state.audio.audioWorklet.addModule("sound-worklet.js");
    }
    await state.workletLoaded;
    if (state.audio.state === "suspended") await state.audio.resume();
    return state.audio;
  }

  // A sound node playing the song's stream from the worker: the first
  // `ahead` samples go with the node when it is made, the rest a block at a
  // time as the worklet asks; `onPlayed(samples)` hears how far it is, and
  // `onDone` when the last sample has played.
  async function feedSong(context, streamId, ahead, onPlayed, onDone) {
    const blocks = [];
    let ended = false;
    for (let got = 0; got < ahead && !ended; ) {
      const { samples, ended: last } = await call("nextSamples", streamId, kBlockSamples);
      if (samples.length > 0) blocks.push(samples);
      got += samples.length;
      ended = last;
    }
    const node = new AudioWorkletNode(context, "melotar-sound", {
      numberOfInputs: 0,
      outputChannelCount: [1],
      processorOptions: { low: Math.max(kBlockSamples * 2, Math.round(context.sampleRate / 4)), blocks, ended },
    });
    let sending = Promise.resolve();
    const sendBlock = async () => {
      if (ended) return;
      const { samples, ended: last } = await call("nextSamples", streamId, kBlockSamples);
      if (samples.length > 0) node.port.postMessage({ samples }, [samples.buffer]);
      if (last) {
        ended = true;
        node.port.postMessage({ ended: true });
      }
    };
    const send = () => {
      sending = sending.then(sendBlock).catch((error) => {
        ended = true;
        node.port.postMessage({ ended: true });
        say(["The song stopped: " + error.message], true);
      });
    };
    node.port.onmessage = (event) => {
      const message = event.data;
      if (message.played !== undefined) onPlayed(message.played);
      if (message.need) send();
      if (message.done) onDone();
    };
    node.connect(context.destination);
    return node;
  }

  function stopPlaying() {
    const playing = state.playing;
    if (!playing) return;
    state.playing = null;
    if (playing.node) {
      playing.node.port.onmessage = null;
      playing.node.disconnect();
    }
    call("endStream", playing.streamId).catch(() => {});
    $("play").textContent = "Play";
    markRows();
  }

  async function play(index) {
    if (index < 0 || index >= state.entries.length) return;
    stopPlaying();
    select(index);
    const entry = state.entries[index];
    // A later play while this one starts wins: each step checks. A pause
    // asked for meanwhile holds once it has started.
    const starting = { entry, paused: false };
    state.starting = starting;
    let context;
    try {
      context = await audioContext();
    } catch (error) {
      if (state.starting === starting) state.starting = null;
      say(["No sound here: " + error.message], true);
      return;
    }
    let stream;
    try {
      stream = await call("startStream", entry.group.id, entry.song, translator(), context.sampleRate, volume());
    } catch (error) {
      if (state.starting === starting) state.starting = null;
      say([entry.title + ": " + error.message], true);
      return;
    }
    if (state.starting !== starting) {
      call("endStream", stream.streamId).catch(() => {});
      return;
    }
    const playing = {
      entry,
      streamId: stream.streamId,
      total: stream.totalSamples,
      marks: stream.marks,
      lines: stream.lines,
      rate: context.sampleRate,
      played: 0,
      paused: false,
      node: null,
    };
    state.playing = playing;
    state.starting = null;
    $("now-title").textContent = entry.title;
    $("play").textContent = "Pause";
    if (starting.paused) await pause(playing);
    showProgress(playing);
    markRows();
    const heard = (played) => {
      playing.played = played;
      showProgress(playing);
    };
    try {
      const node = await feedSong(context, stream.streamId, kBlockSamples * 4, heard, () => songEnded(playing));
      if (state.playing === playing) playing.node = node;
      else node.disconnect();
    } catch (error) {
      if (state.playing === playing) stopPlaying();
      say([entry.title + ": " + error.message], true);
    }
  }

  function showProgress(playing) {
    if (state.playing !== playing) return;
    $("elapsed").textContent = formatTime(playing.played / playing.rate);
    $("total").textContent = formatTime(playing.total / playing.rate);
    // The line whose start has passed, the symbols up to the played one marked.
    let line = -1;
    for (let i = 0; i < playing.marks.length && playing.marks[i].start <= playing.played; i++) line = i;
    const box = $("music-line");
    if (line < 0 || line >= playing.lines.length) {
      box.textContent = playing.lines[0] || "";
      return;
    }
    const text = playing.lines[line];
    let upTo = 0;
    for (const [position, sample] of playing.marks[line].marks) {
      if (sample > playing.played) break;
      upTo = position;
    }
    if (playing.shownLine === line && playing.shownMark === upTo) return;
    playing.shownLine = line;
    playing.shownMark = upTo;
    const mark = document.createElement("mark");
    mark.textContent = text.slice(0, upTo);
    box.textContent = "";
    box.appendChild(mark);
    box.appendChild(document.createTextNode(text.slice(upTo)));
  }

  function nextIndex(step) {
    const count = state.entries.length;
    if (count === 0) return -1;
    const current = state.playing ? state.entries.indexOf(state.playing.entry) : state.selected;
    if ($("shuffle").checked && count > 1) {
      let pick = current;
      while (pick === current) pick = Math.floor(Math.random() * count);
      return pick;
    }
    const next = current + step;
    if (next >= 0 && next < count) return next;
    return $("repeat").checked ? (next + count) % count : -1;
  }

  function songEnded(playing) {
    if (state.playing !== playing) return;
    playing.played = playing.total;
    showProgress(playing);
    const next = nextIndex(1);
    stopPlaying();
    if (next >= 0) play(next);
  }

  async function pause(playing) {
    playing.paused = true;
    $("play").textContent = "Play";
    await state.audio.suspend();
  }

  async function togglePause() {
    const playing = state.playing;
    if (!playing) {
      if (state.starting) state.starting.paused = !state.starting.paused;
      else if (state.selected >= 0) play(state.selected);
      return;
    }
    if (playing.paused) {
      playing.paused = false;
      $("play").textContent = "Pause";
      await state.audio.resume();
    } else {
      await pause(playing);
    }
  }

  function move(step) {
    const next = nextIndex(step);
    if (next >= 0) play(next);
  }

  // ---- WAV files ----
  // The WAV file melotar render makes of these songs of a group.
  function wavOf(group, songs, rate, translatorName, volumePercent) {
    return call("wav", group.id, songs, translatorName, rate, volumePercent);
  }

  function download(bytes, name) {
    const url = URL.createObjectURL(new Blob([bytes], { type: "audio/wav" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  }

  function safeName(text) {
    return text.replace(/[^A-Za-z0-9 ._()-]+/g, "_").trim() || "song";
  }

  async function downloadSong() {
    const entry = state.entries[state.selected];
    if (!entry) return;
    say(["Making the WAV file of " + entry.title + "…"]);
    try {
      const bytes = await wavOf(entry.group, [entry.song], Number($("wav-rate").value), translator(), volume());
      download(bytes, safeName(entry.song + " " + entry.title) + ".wav");
      say(["Made " + safeName(entry.title) + ".wav."]);
    } catch (error) {
      say([entry.title + ": " + error.message], true);
    }
  }

  async function downloadAll() {
    const entry = state.entries[state.selected];
    if (!entry) return;
    const group = entry.group;
    say(["Making the WAV file of " + group.name + "…"]);
    try {
      const songs = await call("songsFor", group.id, translator());
      const bytes = await wavOf(group, songs, Number($("wav-rate").value), translator(), volume());
      download(bytes, safeName(group.info.title || group.name) + ".wav");
      say(["Made the WAV file of " + songs.length + (songs.length === 1 ? " song." : " songs.")]);
    } catch (error) {
      say([group.name + ": " + error.message], true);
    }
  }

  // ---- keys and files ----
  function onKey(event) {
    const target = event.target;
    const typing = target && (target.tagName === "SELECT" || (target.tagName === "INPUT" && target.type !== "checkbox"));
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    const inList = target === $("song-list") || target === document.body;
    const key = event.key;
    if (key === " " && !typing && target.tagName !== "BUTTON") {
      event.preventDefault();
      togglePause();
    } else if ((key === "ArrowDown" || key === "ArrowUp") && inList) {
      event.preventDefault();
      select(state.selected + (key === "ArrowDown" ? 1 : -1));
    } else if ((key === "Home" || key === "End") && inList) {
      event.preventDefault();
      select(key === "Home" ? 0 : state.entries.length - 1);
    } else if (key === "Enter" && inList) {
      event.preventDefault();
      play(state.selected);
    } else if (!typing && (key === "n" || key === "N" || key === "ArrowRight")) {
      event.preventDefault();
      move(1);
    } else if (!typing && (key === "p" || key === "P" || key === "ArrowLeft")) {
      event.preventDefault();
      move(-1);
    }
  }

  function setUp() {
    startWorker();
    $("files").addEventListener("change", (event) => {
      openFiles(event.target.files).then(() => (event.target.value = ""));
    });
    document.addEventListener("dragover", (event) => {
      event.preventDefault();
      document.body.classList.add("dragging");
    });
    document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      document.body.classList.remove("dragging");
      openFiles(event.dataTransfer.files);
    });
    document.addEventListener("keydown", onKey);
    $("play").addEventListener("click", togglePause);
    $("next").addEventListener("click", () => move(1));
    $("prev").addEventListener("click", () => move(-1));
    $("wav-song").addEventListener("click", downloadSong);
    $("wav-all").addEventListener("click", downloadAll);
    $("translator").addEventListener("change", () => retitle().catch((error) => say([error.message], true)));
    // The label opens the picker by keyboard too.
    document.querySelector('label[for="files"]').setAttribute("tabindex", "0");
    document.querySelector('label[for="files"]').addEventListener("keydown", (event) => {
      if (event.key === "Enter" || event.key === " ") {
        event.preventDefault();
        event.stopPropagation();
        $("files").click();
      }
    });
    // The worker compiles the engine on its first call: one that opens
    // nothing has it ready before the first file, and tells when it is.
    state.ready = call("open", "", new Uint8Array(0), "jukebox").then(() => true);
  }

  // What the page's own paths give, for its tests and benchmark.
  const probe = {
    ready: () => state.ready,
    groups: () =>
      state.groups.map((group) => ({
        name: group.name,
        title: group.info.title,
        songs: group.entries.map((entry) => ({ number: entry.song, title: entry.title, seconds: entry.seconds, world: entry.world })),
      })),
    message: () => $("message").textContent,
    playing: () =>
      state.playing && {
        index: state.entries.indexOf(state.playing.entry),
        paused: state.playing.paused,
        played: state.playing.played,
        total: state.playing.total,
        marked: $("music-line").querySelector("mark") ? $("music-line").querySelector("mark").textContent : null,
      },
    selected: () => state.selected,
    lastOpenMs: () => state.lastOpenMs,
    // How long a call may take (the tests make it short to see the page stop one).
    setCallSeconds(seconds) {
      state.callSeconds = seconds;
    },
    // The WAV file the download button makes, as base64.
    async wav(groupIndex, songs, rate, translatorName, volumePercent) {
      const bytes = await wavOf(state.groups[groupIndex], songs, rate, translatorName, volumePercent);
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return btoa(text);
    },
    // A song played through the page's worklet feed in an OfflineAudioContext
    // for `seconds`, its samples as 16-bit values (base64, little-endian).
    async playOffline(groupIndex, song, rate, seconds, translatorName, volumePercent) {
      const frames = Math.round(rate * seconds);
      const context = new OfflineAudioContext(1, frames, rate);
      await context.audioWorklet.addModule("sound-worklet.js");
      const stream = await call("startStream", state.groups[groupIndex].id, song, translatorName, rate, volumePercent);
      // All it will play goes with the node, so that the offline clock
      // never runs ahead of the worker.
      await feedSong(context, stream.streamId, frames, () => {}, () => {});
      const rendered = await context.startRendering();
      await call("endStream", stream.streamId);
      const samples = rendered.getChannelData(0);
      const pcm = new Int16Array(samples.length);
      for (let i = 0; i < samples.length; i++) pcm[i] = Math.round(samples[i] * 32768);
      const bytes = new Uint8Array(pcm.buffer);
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      return { pcm: btoa(text), totalSamples: stream.totalSamples };
    },
  };

  document.addEventListener("DOMContentLoaded", setUp);
  return probe;
})();

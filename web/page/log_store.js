// The page's log store: keeps the program's log folder in the browser's storage (IndexedDB,
// in the layout of Emscripten's IDBFS, which loads it before the program starts) and saves
// it by merging, so that any number of tabs keep every row in order. What a tab has not yet
// saved, and the running session's row as of its last answer, it first keeps in synchronous
// storage (localStorage): a tab that closes or dies before its save lands is merged at the
// next start of any tab, each row exactly once.
'use strict';

(function () {
  // A stored file's value also lists (newest last) the journal entries and sessions merged
  // into it, so that none is merged twice: once by its own tab, again when recovered.
  const MERGED = 'merged';
  const MAX_MERGED = 200;
  // localStorage keys, each followed by a tab's token: the tab's state (its unsaved appends
  // and its running session); its sign of life where the browser has no Web Locks.
  const TAB_PREFIX = 'nubello.tab.';
  const ALIVE_PREFIX = 'nubello.alive.';
  // The Web Lock each tab holds while it lives; the browser releases it when the tab goes.
  const TAB_LOCK_PREFIX = 'nubello.lock.';
  // Without Web Locks a tab writes its sign of life this often (a hidden tab's timers still
  // run about once a minute), and a tab silent for far longer counts as gone.
  const ALIVE_INTERVAL_MS = 60000;
  const GONE_AFTER_MS = 10 * 60000;
  // The mode of a file the store creates itself (a regular file, rw-r--r--).
  const FILE_MODE = 0o100644;
  const NEWLINE = 0x0a;

  function randomToken() {
    if (typeof crypto.randomUUID === 'function') return crypto.randomUUID();
    const bytes = new Uint8Array(16);
    crypto.getRandomValues(bytes);
    return [...bytes].map((byte) => byte.toString(16).padStart(2, '0')).join('');
  }

  // A log that only grows: merged by appending. Every other file is replaced whole.
  function isAppendedFile(path) {
    return path.endsWith('.csv');
  }

  // The two joined in a new array of their own (a stored view would keep its whole buffer).
  function concat(first, second) {
    const joined = new Uint8Array(first.length + second.length);
    joined.set(first, 0);
    joined.set(second, first.length);
    return joined;
  }

  // The bytes after the first line (the header row of a new log file).
  function withoutFirstLine(bytes) {
    const end = bytes.indexOf(NEWLINE);
    return end < 0 ? new Uint8Array(0) : bytes.subarray(end + 1);
  }

  function sameBytes(first, second) {
    if (first.length !== second.length) return false;
    for (let i = 0; i < first.length; i += 1) if (first[i] !== second[i]) return false;
    return true;
  }

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  function fromBase64(text) {
    return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
  }

  function storedFile(value) {
    return value && value.contents instanceof Uint8Array ? value : null;
  }

  function mergedIds(value) {
    return value && Array.isArray(value[MERGED]) ? value[MERGED] : [];
  }

  // `file` with new contents, stamped now, with `id` among the merged.
  function storedValue(file, contents, id) {
    const ids = mergedIds(file).filter((known) => known !== id);
    return { ...(file || {}), timestamp: new Date(), mode: file ? file.mode : FILE_MODE, contents,
      [MERGED]: [...ids, id].slice(-MAX_MERGED) };
  }

  const storage = {
    get(key) {
      try { return localStorage.getItem(key); } catch (error) { return null; }
    },
    set(key, value) {
      try { localStorage.setItem(key, value); return true; } catch (error) { return false; }
    },
    remove(key) {
      try { localStorage.removeItem(key); } catch (error) { /* nothing kept to remove */ }
    },
    keys(prefix) {
      try {
        return Object.keys(localStorage).filter((key) => key.startsWith(prefix));
      } catch (error) {
        return [];
      }
    },
  };

  // Creates the store for the folder `dir`. `program.record()` gives the running session's
  // record ({file, header, row, session}), null when none runs, and throws when the program
  // cannot say; `report(text)` says what failed.
  function createLogStore({ dir, program, report }) {
    const token = randomToken();
    let fs = null;
    let idbfs = null;
    let mounted = false;
    let channel = null;
    // This tab's state as kept in localStorage: its appends not yet saved (each with an id,
    // oldest first) and the running session's record.
    const state = { token, updated: 0, running: null, journal: [] };
    // Per log file, how much of this page's copy the journal and the storage hold, and
    // whether the file existed for them; per other file, its bytes as last saved or loaded.
    const kept = new Map();
    const savedWhole = new Map();
    let saving = false;
    let again = false;
    const said = new Set();

    function say(text) {
      if (said.has(text)) return;
      said.add(text);
      report(text);
    }

    function insideDir(path) {
      return typeof path === 'string' && path.startsWith(dir + '/') && !path.split('/').includes('..');
    }

    // Every file and folder under the log folder: path -> { bytes, mode } or { dir, mode }.
    function localEntries() {
      const entries = new Map();
      const walk = (folder) => {
        for (const name of fs.readdir(folder)) {
          if (name === '.' || name === '..') continue;
          const path = folder + '/' + name;
          const stat = fs.stat(path);
          if (fs.isDir(stat.mode)) {
            entries.set(path, { dir: true, mode: stat.mode });
            walk(path);
          } else if (fs.isFile(stat.mode)) {
            entries.set(path, { bytes: fs.readFile(path), mode: stat.mode });
          }
        }
      };
      if (fs.analyzePath(dir).exists) walk(dir);
      return entries;
    }

    function readLocal(path) {
      return fs.analyzePath(path).exists ? fs.readFile(path) : null;
    }

    function writeLocal(path, bytes) {
      const parent = path.slice(0, path.lastIndexOf('/'));
      if (!fs.analyzePath(parent).exists) fs.mkdirTree(parent);
      fs.writeFile(path, bytes);
    }

    // --- What the tab keeps in synchronous storage ------------------------------------------

    // The running session's record from the program; null when none runs, undefined when the
    // program cannot say (not running yet, or stopped by a fault).
    function runningSession() {
      try {
        const record = program.record();
        if (record === null) return null;
        const fine = record && typeof record.session === 'string' && typeof record.header === 'string' &&
          typeof record.row === 'string' && insideDir(record.file);
        return fine ? record : undefined;
      } catch (error) {
        return undefined;
      }
    }

    // Adds what the program appended to its logs since the last entry as one journal entry.
    function journalAppends() {
      const files = [];
      for (const [path, entry] of localEntries()) {
        if (entry.dir || !isAppendedFile(path)) continue;
        const known = kept.get(path) || { length: 0, existed: false };
        if (entry.bytes.length <= known.length) continue;
        files.push({ path, mode: entry.mode, created: !known.existed,
          data: toBase64(entry.bytes.subarray(known.length)) });
        kept.set(path, { length: entry.bytes.length, existed: true });
      }
      if (files.length > 0) state.journal.push({ id: token + ':' + randomToken(), files });
    }

    // Keeps, in one write, the appends not yet saved and the running session's record: a
    // session that has ended has its row in the journal by the time its record goes.
    function keep() {
      if (!mounted) return;
      const running = runningSession();
      try {
        journalAppends();
      } catch (error) {
        say('session log: cannot read the log folder: ' + error);
      }
      if (running !== undefined) {
        state.running = running && { id: token + ':' + running.session, file: running.file,
          header: running.header, row: running.row };
      }
      state.updated = Date.now();
      if (!storage.set(TAB_PREFIX + token, JSON.stringify(state))) {
        say('session log: cannot keep the unsaved rows in the browser');
      }
    }

    function readTabState(key) {
      try {
        const other = JSON.parse(storage.get(key));
        const fine = other && typeof other.token === 'string' && Array.isArray(other.journal) &&
          other.journal.every((entry) => entry && typeof entry.id === 'string' && Array.isArray(entry.files) &&
            entry.files.every((file) => file && insideDir(file.path) && typeof file.data === 'string')) &&
          (other.running === null || (other.running && typeof other.running.id === 'string' &&
            insideDir(other.running.file) && typeof other.running.header === 'string' &&
            typeof other.running.row === 'string'));
        return fine ? other : null;
      } catch (error) {
        return null;
      }
    }

    // --- Tabs that are gone ---------------------------------------------------------------------

    // Holds this tab's lock while the tab lives; without Web Locks, writes a sign of life.
    function announceLife() {
      if (navigator.locks && typeof navigator.locks.request === 'function') {
        navigator.locks.request(TAB_LOCK_PREFIX + token, () => new Promise(() => {})).catch(() => {});
        return;
      }
      const beat = () => storage.set(ALIVE_PREFIX + token, String(Date.now()));
      beat();
      setInterval(beat, ALIVE_INTERVAL_MS);
    }

    // Calls `done(orphans)` with the kept states of tabs that are gone, oldest first, each as
    // { key, tab }. A state that cannot be read goes.
    function findOrphans(done) {
      const collect = (isAlive) => {
        const orphans = [];
        for (const key of storage.keys(TAB_PREFIX)) {
          if (key === TAB_PREFIX + token) continue;
          const tab = readTabState(key);
          if (tab === null) storage.remove(key);
          else if (!isAlive(tab.token)) orphans.push({ key, tab });
        }
        done(orphans.sort((a, b) => a.tab.updated - b.tab.updated));
      };
      if (navigator.locks && typeof navigator.locks.query === 'function') {
        navigator.locks.query().then((locks) => {
          const held = new Set((locks.held || []).map((lock) => lock.name));
          collect((other) => held.has(TAB_LOCK_PREFIX + other));
        }, () => done([]));
        return;
      }
      collect((other) => Date.now() - Number(storage.get(ALIVE_PREFIX + other)) < GONE_AFTER_MS);
    }

    // --- Merging into the stored folder ---------------------------------------------------------

    // The steps that merge one journal entry: each of its appends goes after the stored file
    // (without its header line when the stored file has one), unless the entry was merged.
    function entrySteps(entry) {
      return entry.files.map((file) => ({
        path: file.path,
        apply: (stored) => {
          if (mergedIds(stored).includes(entry.id)) return null;
          const current = storedFile(stored);
          if (stored && !current) return null;
          const bytes = fromBase64(file.data);
          const contents = current ? concat(current.contents, file.created ? withoutFirstLine(bytes) : bytes) : bytes;
          return storedValue(current || { mode: file.mode }, contents, entry.id);
        },
      }));
    }

    // The step that writes the row of a session whose tab went while it ran, as of its last
    // answer, unless it was written already.
    function runningStep(running) {
      return {
        path: running.file,
        apply: (stored) => {
          if (mergedIds(stored).includes(running.id)) return null;
          const current = storedFile(stored);
          if (stored && !current) return null;
          const encoder = new TextEncoder();
          const contents = current ? concat(current.contents, encoder.encode(running.row))
            : encoder.encode(running.header + running.row);
          return storedValue(current, contents, running.id);
        },
      };
    }

    // The step for a file this page replaces whole (when it changed here) or a folder.
    function wholeStep(path, entry) {
      return {
        path,
        apply: (stored) => {
          if (entry.dir) return stored ? null : { timestamp: new Date(), mode: entry.mode };
          const saved = savedWhole.get(path);
          const current = storedFile(stored);
          if (saved && sameBytes(saved, entry.bytes) && current) return null;
          if (current && sameBytes(current.contents, entry.bytes)) return null;
          return { ...(current || {}), timestamp: new Date(), mode: entry.mode, contents: entry.bytes };
        },
      };
    }

    // Runs `steps` one after another in one readwrite transaction, which IndexedDB runs after
    // any other tab's: each gets the value stored at its path and may give one to put, so a
    // later step sees what an earlier one wrote. Then reads back every stored file under the
    // folder. Calls `done(error, files, wrote)` with files as path -> contents.
    function runSteps(steps, done) {
      const files = new Map();
      let wrote = false;
      let settled = false;
      const settle = (error) => {
        if (settled) return;
        settled = true;
        done(error, files, wrote);
      };
      idbfs.getDB(dir, (error, db) => {
        if (error) {
          settle(error);
          return;
        }
        let transaction;
        try {
          transaction = db.transaction([idbfs.DB_STORE_NAME], 'readwrite');
        } catch (caught) {
          settle(caught);
          return;
        }
        transaction.oncomplete = () => settle(null);
        transaction.onabort = () => settle(transaction.error || 'the save was aborted');
        const store = transaction.objectStore(idbfs.DB_STORE_NAME);
        let index = 0;
        const readBack = () => {
          const request = store.openCursor();
          request.onsuccess = () => {
            const cursor = request.result;
            if (!cursor) return;
            const file = storedFile(cursor.value);
            if (file && insideDir(String(cursor.key))) files.set(String(cursor.key), file.contents);
            cursor.continue();
          };
        };
        const next = () => {
          if (index >= steps.length) {
            readBack();
            return;
          }
          const { path, apply } = steps[index];
          index += 1;
          const request = store.get(path);
          request.onsuccess = () => {
            const value = apply(request.result);
            if (!value) {
              next();
              return;
            }
            wrote = true;
            store.put(value, path).onsuccess = next;
          };
        };
        next();
      });
    }

    // Gives the page's copies what is stored, keeping what the program appended to a log
    // since it was last journaled. A log with entries still unsaved waits for the next save.
    function bringUpToDate(files) {
      const waiting = new Set(state.journal.flatMap((entry) => entry.files.map((file) => file.path)));
      for (const [path, contents] of files) {
        const now = readLocal(path);
        if (isAppendedFile(path)) {
          if (waiting.has(path)) continue;
          const known = kept.get(path) || { length: 0, existed: false };
          let tail = now ? now.subarray(Math.min(known.length, now.length)) : new Uint8Array(0);
          // A log the program created since starts with a header the stored file has.
          if (now && !known.existed) tail = withoutFirstLine(tail);
          const bytes = concat(contents, tail);
          if (!now || !sameBytes(now, bytes)) writeLocal(path, bytes);
          kept.set(path, { length: contents.length, existed: true });
        } else {
          // A file the program wrote since the save began (rewrote, or created: then this
          // page never saved it) is saved next time; only a copy unchanged here is replaced.
          const saved = savedWhole.get(path);
          if (now && !(saved && sameBytes(now, saved))) continue;
          if (!now || !sameBytes(now, contents)) writeLocal(path, contents);
          savedWhole.set(path, contents);
        }
      }
    }

    // Keeps what is unsaved, then merges it, and the states of tabs that are gone, into the
    // stored folder, and brings the page's copies up to date. While the page closes
    // (`closing`) the transaction starts before this call returns, and nothing waits for it.
    function save(closing = false) {
      if (!mounted) return;
      keep();
      if (saving && !closing) {
        again = true;
        return;
      }
      saving = true;
      again = false;
      const run = (orphans) => {
        const entries = [...state.journal];
        const steps = [];
        for (const { tab } of orphans) {
          for (const entry of tab.journal) steps.push(...entrySteps(entry));
          if (tab.running) steps.push(runningStep(tab.running));
        }
        for (const entry of entries) steps.push(...entrySteps(entry));
        let local = new Map();
        try {
          local = localEntries();
        } catch (error) {
          say('session log: cannot read the log folder: ' + error);
        }
        for (const [path, entry] of local) {
          if (entry.dir || !isAppendedFile(path)) steps.push(wholeStep(path, entry));
        }
        runSteps(steps, (error, files, wrote) => {
          saving = false;
          if (error) {
            say('session log: cannot save in the browser: ' + error);
          } else {
            for (const { key, tab } of orphans) {
              storage.remove(key);
              storage.remove(ALIVE_PREFIX + tab.token);
            }
            const done = new Set(entries.map((entry) => entry.id));
            state.journal = state.journal.filter((entry) => !done.has(entry.id));
            for (const [path, entry] of local) {
              if (!entry.dir && !isAppendedFile(path)) savedWhole.set(path, entry.bytes);
            }
            keep();
            if (!closing) {
              try {
                bringUpToDate(files);
              } catch (caught) {
                say('session log: cannot update the log folder: ' + caught);
              }
            }
            if (wrote && channel) channel.postMessage('saved');
          }
          if (again) save();
        });
      };
      if (closing) run([]);
      else findOrphans(run);
    }

    // --- At start ----------------------------------------------------------------------------

    // Mounts the browser's storage at the log folder, merges what tabs that are gone left
    // unsaved, and loads the folder, all before the program starts (it waits on a run
    // dependency). Without storage the log stays in memory for this visit.
    function mount(module) {
      fs = module.FS;
      try {
        idbfs = fs.filesystems.IDBFS;
        if (!fs.analyzePath(dir).exists) fs.mkdir(dir);
        fs.mount(idbfs, {}, dir);
      } catch (error) {
        say('session log: cannot use browser storage: ' + error);
        return;
      }
      announceLife();
      module.addRunDependency('session-logs');
      const load = () => fs.syncfs(true, (error) => {
        if (error) {
          say('session log: cannot read browser storage: ' + error);
        } else {
          try {
            for (const [path, entry] of localEntries()) {
              if (entry.dir) continue;
              if (isAppendedFile(path)) kept.set(path, { length: entry.bytes.length, existed: true });
              else savedWhole.set(path, entry.bytes);
            }
            mounted = true;
          } catch (caught) {
            say('session log: cannot read the log folder: ' + caught);
          }
        }
        module.removeRunDependency('session-logs');
      });
      findOrphans((orphans) => {
        const steps = orphans.flatMap(({ tab }) => [
          ...tab.journal.flatMap(entrySteps), ...(tab.running ? [runningStep(tab.running)] : []),
        ]);
        if (steps.length === 0) {
          for (const { key } of orphans) storage.remove(key);
          load();
          return;
        }
        runSteps(steps, (error) => {
          if (error) {
            say('session log: cannot recover unsaved rows in the browser: ' + error);
          } else {
            for (const { key, tab } of orphans) {
              storage.remove(key);
              storage.remove(ALIVE_PREFIX + tab.token);
            }
          }
          load();
        });
      });
      if (typeof BroadcastChannel === 'function') {
        channel = new BroadcastChannel('nubello-log:' + dir);
        // Another tab saved: take its rows into this page's copies.
        channel.onmessage = () => save();
      }
    }

    return {
      mount,
      save,
      // Keeps the running session's record (and anything unsaved) as it stands now.
      keep,
      // The page is being closed or reloaded: `close()` has the program end its session;
      // its row is kept at once and its save started, since nothing after this may run.
      pageClosing(close) {
        if (!mounted) return;
        try {
          close();
        } catch (error) {
          say('session log: cannot finish the session: ' + error);
        }
        save(true);
      },
    };
  }

  window.createNubelloLogStore = createLogStore;
})();
